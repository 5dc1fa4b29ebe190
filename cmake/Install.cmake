# Where the installed files go (GNU directories under the prefix) and how a program of the
# project is installed: kelvara_install_program(TARGET [MANUAL_PAGE...]) puts the program in
# bin/ and its pages, gzipped, in share/man/man1/.
include(GNUInstallDirs)
set(KELVARA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kelvara)
set(KELVARA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvara)
find_program(GZIP gzip REQUIRED)

function(kelvara_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (the package's) also drops the compiler's version notes, as Debian's
  # own packages do.
  if(CMAKE_OBJCOPY)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endif()
  set(packed_pages)
  foreach(page ${ARGN})
    get_filename_component(name ${page} NAME)
    # Without the name and time in the header: the same page packs to the same bytes.
    set(packed ${CMAKE_BINARY_DIR}/man/packed/${name}.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/packed/${name}
      COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/man/packed/${name}
      DEPENDS ${page}
      VERBATIM)
    list(APPEND packed_pages ${packed})
  endforeach()
  if(packed_pages)
    add_custom_target(${target}_manual_pages ALL DEPENDS ${packed_pages})
    install(FILES ${packed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
