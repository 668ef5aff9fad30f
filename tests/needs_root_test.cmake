# cmake -DSOURCE_DIR=<tree> -P needs_root_test.cmake
#
# A test that needs root says so through FP_NEEDS_ROOT (tests/support/needs_root.h), so that the
# summary of a run as root can tell that it should have run; one that skips on its own look at
# the user id (`if (::geteuid() != 0) GTEST_SKIP()`) would skip unseen wherever root is withheld
# from it. Fails with each file and line that does so.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h)
set(wrong "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "get(e)?uid\\(\\) *!= *0\\)[ \t]*GTEST_SKIP")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      list(APPEND wrong "${shown}:${number}: skips for a user who is not root on its own: FP_NEEDS_ROOT(why) says why")
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
