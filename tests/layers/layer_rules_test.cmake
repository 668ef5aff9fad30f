# cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P layer_rules_test.cmake
#
# Each case copies src/ into WORK_DIR, shows that the check passes the folder as it is, adds an
# include that the layer table refuses, however spelled (through the include path, beside the
# file, with ".." or "."), and shows that the check then fails with the file, the include, the
# file it reads and the rule. Then the links: a library that links one the table refuses fails to
# configure, and the check of the includes fails where what a library links does not fit them.
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE_DIR}/cmake/check_layers.cmake)
set(failures 0)

function(expect_check folder tree result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DSOURCE_DIR=${tree} ${ARGN} -P
                          ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps a long message; the words are what counts.
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}${err}")
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${text}" PARENT_SCOPE)
endfunction()

# folder | file of that folder | the line added | what the failure must say
set(cases
    "wipe|wipe_run.cpp|#include \"platform/dos/dos_path.h\"|src/wipe/wipe_run.cpp includes \"platform/dos/dos_path.h\", which skips a layer: src/platform/dos lies below the layers src/wipe is built on. src/wipe may use platform/forms, files, conditions, platform/codepage"
    "wipe|wipe_run.cpp|#include \"../platform/dos/dos_path.h\"|src/wipe/wipe_run.cpp includes \"../platform/dos/dos_path.h\" (src/platform/dos/dos_path.h), which skips a layer: src/platform/dos lies below"
    "wipe|wipe_run.cpp|#include \"files/../platform/dos/dos_path.h\"|src/wipe/wipe_run.cpp includes \"files/../platform/dos/dos_path.h\" (src/platform/dos/dos_path.h), which skips a layer: src/platform/dos lies below"
    "wipe|wipe_run.h|#include \"./../platform/host/./host_io.h\"|src/wipe/wipe_run.h includes \"./../platform/host/./host_io.h\" (src/platform/host/host_io.h), which skips a layer: src/platform/host lies below"
    "selection|list_handlers.cpp|#include \"platform/host/host_io.h\"|src/selection/list_handlers.cpp includes \"platform/host/host_io.h\", which skips a layer"
    "platform/forms|toolkit.cpp|#include \"files/file_services.h\"|src/platform/forms/toolkit.cpp includes \"files/file_services.h\", which leaves the layers src/platform/forms is built on: src/files is not among them"
    "platform/host|host_io.h|  #  include <wipe/wipe_run.h>|src/platform/host/host_io.h includes \"wipe/wipe_run.h\", which climbs the table: src/wipe is built on src/platform/host. src/platform/host may use platform/codepage"
    "platform/host|refusal.cpp|#include \"../dos/short_name.h\"|src/platform/host/refusal.cpp includes \"../dos/short_name.h\" (src/platform/dos/short_name.h), which climbs the table: src/platform/dos is built on src/platform/host"
    "platform/drives|medium.cpp|#include \"platform/dos/dos_disk.h\"|src/platform/drives/medium.cpp includes \"platform/dos/dos_disk.h\", which climbs the table: src/platform/dos is built on src/platform/drives"
    "conditions|condition.h|#include \"platform/codepage/cp850.h\"|src/conditions may use no other folder")

set(n 0)
foreach(case IN LISTS cases)
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 folder)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 expected)
  set(tree ${WORK_DIR}/case${n})
  file(REMOVE_RECURSE ${tree})
  # The whole of src/: a relative include is found beside the file that holds it, as the compiler
  # finds it, so the file it names must be there.
  file(MAKE_DIRECTORY ${tree})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${tree})

  expect_check(${folder} ${tree} result text)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "src/${folder} as it stands fails the check: ${text}")
    math(EXPR failures "${failures} + 1")
  endif()

  file(APPEND ${tree}/src/${folder}/${file} "${line}\n")
  expect_check(${folder} ${tree} result text)
  string(FIND "${text}" "${expected}" at)
  if(result EQUAL 0)
    message(SEND_ERROR "src/${folder}/${file} with ${line}: the check passed")
    math(EXPR failures "${failures} + 1")
  elseif(at EQUAL -1)
    message(SEND_ERROR "src/${folder}/${file} with ${line}: the check failed without saying\n"
                       "  ${expected}\nbut said\n  ${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# A link the table refuses: the forms toolkit's library linking the file layer's.
set(tree ${WORK_DIR}/links)
file(REMOVE_RECURSE ${tree})
foreach(folder platform/forms files)
  file(MAKE_DIRECTORY ${tree}/src/${folder})
  file(WRITE ${tree}/src/${folder}/empty.cpp "")
endforeach()
file(WRITE ${tree}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(layer_links LANGUAGES NONE)
include(${SOURCE_DIR}/cmake/layers.cmake)
add_library(fp_files STATIC src/files/empty.cpp)
fp_export_headers(fp_files files)
add_library(fp_forms STATIC src/platform/forms/empty.cpp)
fp_export_headers(fp_forms platform/forms)
target_link_libraries(fp_forms PRIVATE fp_files)
fp_check_layer_links()
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${tree}/build
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}${err}")
set(expected "fp_forms links fp_files, which leaves the layers src/platform/forms is built on")
string(FIND "${text}" "${expected}" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(SEND_ERROR "a link the table refuses: configuring did not fail saying\n  ${expected}\n"
                     "but said\n  ${text}")
  math(EXPR failures "${failures} + 1")
endif()

# What a library links against what its folder includes, from a description of the links such as
# the build writes (cmake/layers.cmake). The selection handlers' headers include the toolkit's,
# and their sources the conditions'.
# the links of fp_selection | its PUBLIC ones | what the failure must say (nothing: it passes)
set(link_cases
    "platform/forms,conditions|platform/forms|"
    "platform/forms,conditions|platform/forms,conditions|fp_selection links fp_conditions PUBLIC, but no header of src/selection includes one of src/conditions: link it PRIVATE"
    "platform/forms,conditions||src/selection/controls.h includes \"platform/forms/directory_list.h\", which whatever includes it needs: fp_selection must link fp_forms PUBLIC"
    "platform/forms|platform/forms|but fp_selection does not link fp_conditions, the library of src/conditions"
    "platform/forms,conditions,files|platform/forms|fp_selection links fp_files, but nothing in src/selection includes a header of src/files")
set(tree ${WORK_DIR}/selection)
file(REMOVE_RECURSE ${tree})
file(MAKE_DIRECTORY ${tree}/src)
file(COPY ${SOURCE_DIR}/src/selection DESTINATION ${tree}/src)
foreach(case IN LISTS link_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 linked)
  list(GET fields 1 public)
  list(GET fields 2 expected)
  string(REPLACE "," ";" linked "${linked}")
  string(REPLACE "," ";" public "${public}")
  file(WRITE ${tree}/links.cmake "set(FP_LIBRARY_selection fp_selection)\n"
             "set(FP_LIBRARY_platform/forms fp_forms)\nset(FP_LIBRARY_conditions fp_conditions)\n"
             "set(FP_LIBRARY_files fp_files)\n"
             "set(FP_LINKED_selection \"${linked}\")\nset(FP_PUBLIC_selection \"${public}\")\n")
  expect_check(selection ${tree} result text -DLINKS=${tree}/links.cmake)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "src/selection as it stands, linked as the build links it, fails: ${text}")
      math(EXPR failures "${failures} + 1")
    endif()
    continue()
  endif()
  string(FIND "${text}" "${expected}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "fp_selection linking ${linked} (PUBLIC: ${public}): the check did not fail "
                       "saying\n  ${expected}\nbut said\n  ${text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the layer rules not held")
endif()
message(STATUS "every refused include and link failed, naming its rule")
