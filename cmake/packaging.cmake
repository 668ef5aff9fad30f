# Installation and the Debian package.
#
#   cmake --install build --prefix P   installs P/bin/filepurge and P/share/man/man1/filepurge.1.gz
#   scripts/build-deb.sh               builds the .deb with Debian's flags (make deb)
#
# The installed program is stripped of its debug information and of the sections a program
# does not need at run time (.comment, .note), as Debian strips it; the build tree's
# build/filepurge keeps its symbols for the debugger.
#
# The manual page is installed gzip-compressed (gzip -9n: no name, no time stamp, so the build
# is reproducible), as Debian policy and lintian expect of packaged manual pages; man(1) reads
# it the same under any prefix.

include(GNUInstallDirs)

install(TARGETS filepurge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "no strip program: the installed filepurge would carry its debug symbols")
endif()
install(CODE "
  set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/filepurge\")
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all --remove-section=.comment
                          --remove-section=.note \"\${program}\"
                  RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR \"cannot strip \${program}\")
  endif()")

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
# (dpkg-dev), so they follow whatever the program links. Beside the program and its manual
# page it holds /usr/share/doc/filepurge/copyright, LICENSE in Debian's machine-readable
# copyright format, changelog.Debian.gz from cmake/debian/changelog, whose newest entry must
# name the package's version, and lintian's overrides (cmake/debian/lintian-overrides).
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
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(FILEPURGE_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

set(FILEPURGE_CHANGELOG ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${FILEPURGE_CHANGELOG} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^filepurge \\(${FILEPURGE_DEB_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog's newest entry is not for ${FILEPURGE_DEB_VERSION}: "
                      "${changelog_top}")
endif()
set(FILEPURGE_DEB_DOC ${PROJECT_BINARY_DIR}/debian-doc)
add_custom_command(
  OUTPUT ${FILEPURGE_DEB_DOC}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FILEPURGE_DEB_DOC}
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${FILEPURGE_CHANGELOG} > ${FILEPURGE_DEB_DOC}/changelog.Debian.gz
  DEPENDS ${FILEPURGE_CHANGELOG}
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(filepurge_deb_changelog ALL DEPENDS ${FILEPURGE_DEB_DOC}/changelog.Debian.gz)

# The licence's text after its title and copyright line, as the body of a License field: each
# line indented by one space, an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_body "")
set(past_copyright FALSE)
foreach(line IN LISTS license_lines)
  if(NOT past_copyright)
    if(line MATCHES "^Copyright ")
      set(past_copyright TRUE)
    endif()
    continue()
  endif()
  if(line STREQUAL "" AND license_body STREQUAL "")
    continue()
  endif()
  if(line STREQUAL "")
    string(APPEND license_body " .\n")
  else()
    string(APPEND license_body " ${line}\n")
  endif()
endforeach()
file(WRITE ${FILEPURGE_DEB_DOC}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: filepurge\n"
     "\n"
     "Files: *\n"
     "Copyright: 2026 The filepurge developers\n"
     "License: Expat\n"
     "${license_body}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
                                                        ${FILEPURGE_CHANGELOG})

# The package's own component: `make install` under a prefix installs the program and its
# manual page alone, the package has these two files as well.
install(FILES ${FILEPURGE_DEB_DOC}/copyright ${FILEPURGE_DEB_DOC}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME filepurge
        COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};filepurge;Unspecified;/" "${PROJECT_BINARY_DIR};filepurge;debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FILEPURGE_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
