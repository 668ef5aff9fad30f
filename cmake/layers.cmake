include(${CMAKE_CURRENT_LIST_DIR}/layer_table.cmake)

# fp_export_headers(TARGET FOLDER): TARGET is the library of src/FOLDER. Its public include root
# holds its own folder alone (a link to src/FOLDER under the build tree), so that
# `#include "FOLDER/x.h"` works for the library and for whatever links it, while a header of a
# library it does not link is not found. And every include of the folder's sources and headers
# is checked against the layer table before the library is compiled: one that the table refuses
# fails the build, naming the rule.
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
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
            ${PROJECT_SOURCE_DIR}/cmake/layer_table.cmake
    COMMENT "Checking the includes of src/${folder} against the layer table"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()

# fp_check_layer_links(): once every library of src/ is defined, each links (PUBLIC or PRIVATE)
# only libraries of folders that the table lets its folder use.
function(fp_check_layer_links)
  get_property(libraries GLOBAL PROPERTY FP_LAYER_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_property(folder TARGET ${library} PROPERTY FP_LAYER_FOLDER)
    get_property(links TARGET ${library} PROPERTY LINK_LIBRARIES)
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
    endforeach()
  endforeach()
endfunction()
