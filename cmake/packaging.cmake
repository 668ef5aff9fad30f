# Installation.
#
#   cmake --install build --prefix P   installs P/bin/filepurge and P/share/man/man1/filepurge.1.gz
#
# The Debian package is built from debian/ by dpkg-buildpackage (scripts/build-deb.sh, make deb),
# which installs through these same rules.
#
# The installed program is stripped of its debug information and of the sections a program does
# not need at run time (.comment, .note), as Debian strips it; the build tree's build/filepurge
# keeps its symbols for the debugger. The package's build installs it unstripped
# (FILEPURGE_INSTALL_STRIP=OFF), so that dh_strip can move the symbols into the -dbgsym package.
#
# The manual page is installed gzip-compressed (gzip -9n: no name, no time stamp, so the build
# is reproducible), as Debian policy and lintian expect of packaged manual pages; man(1) reads
# it the same under any prefix.

include(GNUInstallDirs)
option(FILEPURGE_INSTALL_STRIP "Strip the installed program" ON)

install(TARGETS filepurge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(FILEPURGE_INSTALL_STRIP)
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
endif()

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
