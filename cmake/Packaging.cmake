# The Debian package of the installed files: cpack -G DEB in the build directory. It passes
# lintian -I --pedantic (tests/app/package.sh).
set(KELVARA_CONTACT "Kelvara Developers <maintainers@kelvara.example>")

# The documentation directory: the licence, the same in Debian's machine-readable copyright
# format (its text taken from LICENSE, indented as that format wants), and the changelog.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*Permission is" "Permission is" license "${license}")
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(KELVARA_LICENSE_TEXT " ${license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright
               @ONLY)
set(packed_changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${packed_changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
          ${CMAKE_BINARY_DIR}/debian/changelog
  COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${packed_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/debian/copyright
              ${packed_changelog} DESTINATION ${KELVARA_DOC_DIR})

set(CPACK_PACKAGE_NAME kelvara)
set(CPACK_PACKAGE_VENDOR "The Kelvara project")
set(CPACK_PACKAGE_CONTACT "${KELVARA_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "offline reader of Usenet news and mail in SOUP packets")
# Lines within 80 columns, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvara is a full-screen text-mode program for reading Usenet news and mail
off line. It unpacks and indexes SOUP packets (ZIP archives made by a packet
maker), lets you read, thread, search, kill, save and print their messages,
and packs your replies, new articles, mail and orders into a reply packet.
kelvaras is the same program swapping its memory out while a child program
runs. kelvara-sync is its own packet maker: it fetches mail by IMAP and news
by NNTP, and delivers the replies by NNTP and SMTP.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION news)
# The libraries (ncurses's terminfo library, GMime, utf8proc, libetpan, OpenSSL and theirs) as
# dpkg-shlibdeps finds them in the programs; the packers they run by name.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "unzip, zip")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libtinfo6, libgmime-3.0-0, libutf8proc2, libetpan20, libssl3, unzip, zip")
endif()
# kelvara-sync checks servers' certificates against the system's authorities.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
# Replies are written in an editor; Print goes to lpr.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "editor, cups-bsd | lpr")
include(CPack)
