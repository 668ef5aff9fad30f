# Checks the includes of one folder of src/ against the layer table (cmake/layer_table.cmake):
#
#   cmake -DFOLDER=wipe -DSOURCE_DIR=<tree> [-DLINKS=<file>] [-DSTAMP=<file>] -P check_layers.cmake
#
# Fails when a source or header of <tree>/src/FOLDER includes a header of a folder that the table
# does not let FOLDER use, naming each such file, its include and the rule it breaks. With LINKS
# (what the libraries link, as cmake/layers.cmake writes it down) it fails too where the folder's
# library does not link a folder that it includes, links one PRIVATE that a header of it
# includes (whatever includes that header needs it), or links one PUBLIC, or at all, that
# nothing of the folder includes. Otherwise it touches STAMP (the build's record that the folder
# was checked since it last changed).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_table.cmake)

if(NOT DEFINED FOLDER OR NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake needs -DFOLDER=<folder of src/> and -DSOURCE_DIR=<tree>")
endif()
if(NOT FOLDER IN_LIST FP_LAYER_FOLDERS)
  message(FATAL_ERROR "src/${FOLDER} is no folder of the layer table (cmake/layer_table.cmake)")
endif()

set(allowed ${FOLDER} ${FP_LAYER_${FOLDER}})
set(links_known FALSE)
if(DEFINED LINKS AND EXISTS "${LINKS}")
  include(${LINKS})
  set(links_known TRUE)
endif()
set(included "")  # the other folders that the folder includes
set(included_by_headers "")
set(told "")
file(GLOB files ${SOURCE_DIR}/src/${FOLDER}/*.h ${SOURCE_DIR}/src/${FOLDER}/*.cpp)
list(SORT files)
set(breaches "")
# breach(TEXT...): one breach, its pieces joined.
macro(breach)
  string(CONCAT text_of_breach ${ARGN})
  list(APPEND breaches "${text_of_breach}")
endmacro()
# fp_included_file(VAR FILE SPELLING QUOTED): the file of the tree that `#include SPELLING` in FILE
# makes the compiler read, as a path below src/ ("" for one outside it: the system's, a
# library's). A quoted name is looked for beside FILE first, as the compiler does; otherwise every
# include root of the tree exports its folder at the folder's own path, so the name is found as
# src/SPELLING. Either way the path is normalised, so that "../platform/dos/dos_path.h" and
# "files/../platform/dos/dos_path.h" are taken for the file they lead to, however spelled.
function(fp_included_file var file spelling quoted)
  get_filename_component(beside "${file}" DIRECTORY)
  set(found "")
  if(quoted)
    cmake_path(ABSOLUTE_PATH spelling BASE_DIRECTORY "${beside}" NORMALIZE OUTPUT_VARIABLE found)
    if(NOT EXISTS "${found}" OR IS_DIRECTORY "${found}")
      set(found "")
    endif()
  endif()
  if(found STREQUAL "")
    cmake_path(ABSOLUTE_PATH spelling BASE_DIRECTORY "${SOURCE_DIR}/src" NORMALIZE
               OUTPUT_VARIABLE found)
  endif()
  cmake_path(IS_PREFIX src_root "${found}" NORMALIZE inside)
  if(inside)
    cmake_path(RELATIVE_PATH found BASE_DIRECTORY "${src_root}" OUTPUT_VARIABLE below)
    set(${var} "${below}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()
set(src_root "${SOURCE_DIR}/src/")

foreach(file IN LISTS files)
  # Both spellings: a header of the tree is found through the include path either way.
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
    set(quoted FALSE)
    if(line MATCHES "include[ \t]*\"")
      set(quoted TRUE)
    endif()
    fp_included_file(read "${file}" "${header}" ${quoted})
    fp_layer_of(owner "${read}")
    if(owner STREQUAL "" OR owner STREQUAL FOLDER)
      continue()
    endif()
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    # A breach names the include as spelled, and the file it reads where the two differ.
    set(spelled "\"${header}\"")
    if(NOT read STREQUAL header)
      string(APPEND spelled " (src/${read})")
    endif()
    if(NOT owner IN_LIST allowed)
      fp_layer_rule(rule ${FOLDER} ${owner})
      breach("${shown} includes ${spelled}, which ${rule}")
      continue()
    endif()
    list(APPEND included ${owner})
    if(NOT links_known)
      continue()
    endif()
    # What a file lacks of a folder's link is said once, at its first include of that folder.
    set(key "${shown}>${owner}")
    if(key IN_LIST told)
      continue()
    endif()
    list(APPEND told "${key}")
    set(library ${FP_LIBRARY_${FOLDER}})
    if(NOT owner IN_LIST FP_LINKED_${FOLDER})
      breach("${shown} includes ${spelled}, but ${library} does not link "
             "${FP_LIBRARY_${owner}}, the library of src/${owner}")
    elseif(file MATCHES "\\.h$")
      list(APPEND included_by_headers ${owner})
      if(NOT owner IN_LIST FP_PUBLIC_${FOLDER})
        breach("${shown} includes ${spelled}, which whatever includes it needs: "
               "${library} must link ${FP_LIBRARY_${owner}} PUBLIC")
      endif()
    endif()
  endforeach()
endforeach()

if(links_known)
  set(library ${FP_LIBRARY_${FOLDER}})
  foreach(linked IN LISTS FP_LINKED_${FOLDER})
    if(NOT linked IN_LIST included)
      breach("${library} links ${FP_LIBRARY_${linked}}, but nothing in src/${FOLDER} includes a "
             "header of src/${linked}")
    elseif(linked IN_LIST FP_PUBLIC_${FOLDER} AND NOT linked IN_LIST included_by_headers)
      breach("${library} links ${FP_LIBRARY_${linked}} PUBLIC, but no header of src/${FOLDER} "
             "includes one of src/${linked}: link it PRIVATE")
    endif()
  endforeach()
endif()

if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "Layer rule broken (the table: cmake/layer_table.cmake, the links: "
                      "src/${FOLDER}/CMakeLists.txt):\n  ${text}\n")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
