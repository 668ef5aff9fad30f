# cmake -DSOURCE_DIR=<tree> -P layout_table_test.cmake
#
# The README's layout table names every folder of src/ that the build makes a library of (the
# layer table, cmake/layer_table.cmake) and no folder that is not one: a folder split or moved
# without the README following fails here.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/layer_table.cmake)
file(STRINGS ${SOURCE_DIR}/README.md rows REGEX "^\\| `src/")
set(named "")
foreach(row IN LISTS rows)
  # A row's first cell may name several folders: `src/selection/`, `src/wipe/`, `src/help/`.
  string(REGEX REPLACE "^\\| ([^|]*)\\|.*" "\\1" cell "${row}")
  string(REGEX MATCHALL "`src/[^`]*/`" folders "${cell}")
  foreach(folder IN LISTS folders)
    string(REGEX REPLACE "^`src/(.*)/`$" "\\1" folder "${folder}")
    list(APPEND named ${folder})
  endforeach()
endforeach()
set(wrong "")
foreach(folder IN LISTS FP_LAYER_FOLDERS)
  if(NOT folder IN_LIST named)
    list(APPEND wrong "src/${folder}/ is a library of the build, but the README's layout table has no row for it")
  endif()
endforeach()
foreach(folder IN LISTS named)
  if(NOT folder IN_LIST FP_LAYER_FOLDERS)
    list(APPEND wrong "the README's layout table names src/${folder}/, which the build does not have")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "README.md's layout table and the build disagree:\n  ${text}")
endif()
