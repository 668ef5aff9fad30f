# The layer table: each folder under src/ is one library, and it may use its own headers and those
# of the folders named here, no other. An include of any other folder's header (one that climbs
# the table, skips a layer or reaches a folder beside its own) fails the build, naming the rule it
# breaks (cmake/check_layers.cmake); so does a library that links a folder's library it may not
# use (cmake/layers.cmake). README.md's Layout table says the same in words.
#
# The folders, top to bottom.
set(FP_LAYER_FOLDERS
    app
    selection
    wipe
    help
    platform/forms
    files
    platform/dos
    platform/drives
    platform/host
    platform/terminal
    platform/screen
    platform/codepage
    conditions)

set(FP_LAYER_app
    selection wipe help platform/forms files platform/dos platform/drives platform/host
    platform/terminal platform/screen platform/codepage conditions)
set(FP_LAYER_selection platform/forms files conditions platform/codepage)
set(FP_LAYER_wipe platform/forms files conditions platform/codepage)
set(FP_LAYER_help platform/forms files conditions platform/codepage)
# The list controls read the disk through the list source the toolkit declares, never through
# the file layer, which lies beside the toolkit: the app joins the two.
set(FP_LAYER_platform/forms platform/screen platform/terminal conditions platform/codepage)
set(FP_LAYER_files platform/dos platform/drives platform/host conditions platform/codepage)
# The DOS view names what the drives hold; the drives are mounts found through the host door;
# the host door speaks POSIX and reports refusals, never condition numbers.
set(FP_LAYER_platform/dos platform/drives platform/host platform/codepage)
set(FP_LAYER_platform/drives platform/host platform/codepage)
set(FP_LAYER_platform/host platform/codepage)
# The back end turns the screen's cells, code page 850 codes, into the characters of the
# terminal's locale, and its input decoder turns what is typed back into code page 850.
set(FP_LAYER_platform/terminal platform/screen platform/codepage)
set(FP_LAYER_platform/screen platform/codepage)
set(FP_LAYER_platform/codepage "")
set(FP_LAYER_conditions "")

# fp_layer_of(VAR HEADER): the folder of the table that an included path lies in (the longest
# that it begins with), or "" for a header of no folder of the table (the system's, a library's).
function(fp_layer_of var header)
  set(owner "")
  foreach(folder IN LISTS FP_LAYER_FOLDERS)
    string(FIND "${header}" "${folder}/" at)
    string(LENGTH "${folder}" length)
    string(LENGTH "${owner}" longest)
    if(at EQUAL 0 AND length GREATER longest)
      set(owner ${folder})
    endif()
  endforeach()
  set(${var} "${owner}" PARENT_SCOPE)
endfunction()

# fp_layer_reaches(VAR FROM TO): whether FROM may use TO through the table, directly or through
# folders that it may use.
function(fp_layer_reaches var from to)
  set(seen "")
  set(pending ${FP_LAYER_${from}})
  while(pending)
    list(POP_FRONT pending next)
    if(next STREQUAL to)
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND pending ${FP_LAYER_${next}})
    endif()
  endwhile()
  set(${var} FALSE PARENT_SCOPE)
endfunction()

# fp_layer_rule(VAR FOLDER OTHER): why FOLDER may not use OTHER, in words.
function(fp_layer_rule var folder other)
  fp_layer_reaches(climbs ${other} ${folder})
  fp_layer_reaches(skips ${folder} ${other})
  if(climbs)
    set(how "climbs the table: src/${other} is built on src/${folder}")
  elseif(skips)
    set(how "skips a layer: src/${other} lies below the layers src/${folder} is built on")
  else()
    set(how "leaves the layers src/${folder} is built on: src/${other} is not among them")
  endif()
  string(REPLACE ";" ", " uses "${FP_LAYER_${folder}}")
  if(uses STREQUAL "")
    set(uses "no other folder")
  endif()
  set(${var} "${how}. src/${folder} may use ${uses}" PARENT_SCOPE)
endfunction()
