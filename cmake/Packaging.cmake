# The Debian package of the installed files: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME kelvara)
set(CPACK_PACKAGE_VENDOR "Kelvara developers")
set(CPACK_PACKAGE_CONTACT "Kelvara developers" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "offline reader of Usenet news and mail in SOUP packets")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvara is a full-screen text-mode program for reading Usenet news and mail off line. It
unpacks and indexes SOUP packets (ZIP archives made by a packet maker such as uqwk),
lets you read, thread, search, kill, save and print their messages, and packs your
replies, new articles, mail and orders for the packet maker into a reply packet.
kelvaras is the same program swapping its memory out while a child program runs.")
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
# Replies are written in an editor; Print goes to lpr.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "editor, cups-bsd | lpr")
include(CPack)
