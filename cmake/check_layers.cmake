# Checks the includes of one folder of src/ against the layer table (cmake/layer_table.cmake):
#
#   cmake -DFOLDER=wipe -DSOURCE_DIR=<tree> [-DSTAMP=<file>] -P cmake/check_layers.cmake
#
# Fails when a source or header of <tree>/src/FOLDER includes a header of a folder that the table
# does not let FOLDER use, naming each such file, its include and the rule it breaks; otherwise
# touches STAMP (the build's record that the folder was checked since it last changed).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_table.cmake)

if(NOT DEFINED FOLDER OR NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake needs -DFOLDER=<folder of src/> and -DSOURCE_DIR=<tree>")
endif()
if(NOT FOLDER IN_LIST FP_LAYER_FOLDERS)
  message(FATAL_ERROR "src/${FOLDER} is no folder of the layer table (cmake/layer_table.cmake)")
endif()

set(allowed ${FOLDER} ${FP_LAYER_${FOLDER}})
file(GLOB files ${SOURCE_DIR}/src/${FOLDER}/*.h ${SOURCE_DIR}/src/${FOLDER}/*.cpp)
list(SORT files)
set(breaches "")
foreach(file IN LISTS files)
  # Both spellings: a header of the tree is found through the include path either way.
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
    fp_layer_of(owner "${header}")
    if(owner STREQUAL "" OR owner IN_LIST allowed)
      continue()
    endif()
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    fp_layer_rule(rule ${FOLDER} ${owner})
    list(APPEND breaches "${shown} includes \"${header}\", which ${rule}")
  endforeach()
endforeach()

if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "Layer rule broken (cmake/layer_table.cmake):\n  ${text}\n")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
