# Where the installed files go (GNU directories under the prefix) and how a program of the
# project is installed: kelvara_install_program(TARGET [MANUAL_PAGE...]) puts the program in
# bin/ and its pages in share/man/man1/.
include(GNUInstallDirs)
set(KELVARA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kelvara)

function(kelvara_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(ARGN)
    install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
