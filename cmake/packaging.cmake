# Installation and the Debian package.
#
#   cmake --install build --prefix P   installs P/bin/filepurge and P/share/man/man1/filepurge.1.gz
#   cpack --config build/CPackConfig.cmake -G DEB -B build   builds the .deb (make deb)
#
# The manual page is installed gzip-compressed (gzip -9n: no name, no time stamp, so the build
# is reproducible), as Debian policy and lintian expect of packaged manual pages; man(1) reads
# it the same under any prefix.

include(GNUInstallDirs)

install(TARGETS filepurge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(FILEPURGE_MANPAGE ${PROJECT_SOURCE_DIR}/doc/filepurge.1)
set(FILEPURGE_MANPAGE_GZ ${PROJECT_BINARY_DIR}/doc/filepurge.1.gz)
add_custom_command(
  OUTPUT ${FILEPURGE_MANPAGE_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${FILEPURGE_MANPAGE} > ${FILEPURGE_MANPAGE_GZ}
  DEPENDS ${FILEPURGE_MANPAGE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(filepurge_manpage ALL DEPENDS ${FILEPURGE_MANPAGE_GZ})
install(FILES ${FILEPURGE_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Its library dependencies are read from the binary by dpkg-shlibdeps
# (dpkg-dev), so they follow whatever the program links.
set(FILEPURGE_DEB_MAINTAINER
    "filepurge maintainers <maintainers@users.noreply.c-seed-10666e4c.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME filepurge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FILEPURGE_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "overwrite one file with spaces and delete it")
set(CPACK_PACKAGE_DESCRIPTION
    "filepurge is an interactive text-mode program that destroys one file.
The user picks the file with drive, directory and file lists or types its
path and confirms a warning; the program renames the file to SCRIVOLD.BFR in
its own directory, overwrites every byte of it in place with spaces, syncs the
overwrite to disk and deletes the file. It needs a terminal of at least 80x25
with 16 colours.
An overwrite in place does not reach old copies of the data on copy-on-write
file systems, in snapshots or through SSD wear levelling; see filepurge(1).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FILEPURGE_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
