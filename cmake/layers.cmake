include(${CMAKE_CURRENT_LIST_DIR}/layer_table.cmake)

# fp_export_headers(TARGET FOLDER): TARGET is the library of src/FOLDER. Its public include root
# holds its own folder alone (a link to src/FOLDER under the build tree), so that
# `#include "FOLDER/x.h"` works for the library and for whatever links it, while a header of a
# library it does not link is not found. And every include of the folder's sources and headers
# is checked before the library is compiled: against the layer table, and against what the
# library links (each folder it includes linked, PUBLIC exactly where a header includes it).
function(fp_export_headers target folder)
  if(NOT folder IN_LIST FP_LAYER_FOLDERS)
    message(FATAL_ERROR "src/${folder} is no folder of the layer table (cmake/layer_table.cmake)")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  set_property(GLOBAL APPEND PROPERTY FP_LAYER_LIBRARIES ${target})
  set_property(TARGET ${target} PROPERTY FP_LAYER_FOLDER ${folder})

  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  string(REPLACE "/" "_" stamp_name ${folder})
  set(stamp ${PROJECT_BINARY_DIR}/layers/${stamp_name}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DLINKS=${FP_LAYER_LINKS} -DSTAMP=${stamp} -P
            ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
            ${PROJECT_SOURCE_DIR}/cmake/layer_table.cmake ${FP_LAYER_LINKS}
    COMMENT "Checking the includes of src/${folder} against the layer table"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()

# What each library links, for the checks of the includes: written by fp_check_layer_links().
set(FP_LAYER_LINKS ${PROJECT_BINARY_DIR}/layers/links.cmake)

# fp_check_layer_links(): once every library of src/ is defined, each links (PUBLIC or PRIVATE)
# only libraries of folders that the table lets its folder use; and what each links, PUBLIC and
# in all, is written down for the checks of the includes.
function(fp_check_layer_links)
  get_property(libraries GLOBAL PROPERTY FP_LAYER_LIBRARIES)
  set(written "# What the libraries of src/ link, by folder (cmake/layers.cmake writes it).\n")
  foreach(library IN LISTS libraries)
    get_property(folder TARGET ${library} PROPERTY FP_LAYER_FOLDER)
    get_property(links TARGET ${library} PROPERTY LINK_LIBRARIES)
    # A PRIVATE link of a static library stands there as $<LINK_ONLY:...>.
    get_property(interface TARGET ${library} PROPERTY INTERFACE_LINK_LIBRARIES)
    set(linked "")
    set(public "")
    foreach(link IN LISTS links)
      if(NOT link IN_LIST libraries)
        continue()
      endif()
      get_property(other TARGET ${link} PROPERTY FP_LAYER_FOLDER)
      if(NOT other IN_LIST FP_LAYER_${folder})
        fp_layer_rule(rule ${folder} ${other})
        message(FATAL_ERROR
                "Layer rule broken (cmake/layer_table.cmake): ${library} links ${link}, which "
                "${rule}")
      endif()
      list(APPEND linked ${other})
      if(link IN_LIST interface)
        list(APPEND public ${other})
      endif()
    endforeach()
    string(APPEND written "set(FP_LIBRARY_${folder} ${library})\n"
           "set(FP_LINKED_${folder} \"${linked}\")\n" "set(FP_PUBLIC_${folder} \"${public}\")\n")
  endforeach()
  # Written only when it changes, so that a configure alone checks nothing again.
  file(CONFIGURE OUTPUT ${FP_LAYER_LINKS} CONTENT "${written}" @ONLY)
endfunction()
