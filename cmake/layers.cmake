# fp_export_headers(TARGET FOLDER): the library's public include root holds its own folder alone
# (a link to src/FOLDER under the build tree), so that `#include "FOLDER/x.h"` works for the library
# and for whatever links it, while a header of a library it does not link, one of a higher layer
# above all, is not found and the include fails to compile.
function(fp_export_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
