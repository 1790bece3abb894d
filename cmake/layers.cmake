# The layer table, cmake/layers.txt, read once: for each folder its library
# (TAMSEL_LAYER_LIB_<folder>) and the folders it links
# (TAMSEL_LAYER_LINKS_<folder>), in TAMSEL_LAYER_FOLDERS, lowest first.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt tamsel_layer_rows REGEX "^[^#]")
set(TAMSEL_LAYER_FOLDERS)
foreach(row IN LISTS tamsel_layer_rows)
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(POP_FRONT fields folder lib)
  list(REMOVE_ITEM fields "-")
  list(APPEND TAMSEL_LAYER_FOLDERS ${folder})
  set(TAMSEL_LAYER_LIB_${folder} ${lib})
  set(TAMSEL_LAYER_LINKS_${folder} ${fields})
endforeach()

# tamsel_layer_links(out folder): the libraries the folder's row links.
function(tamsel_layer_links out folder)
  set(libs)
  foreach(dep IN LISTS TAMSEL_LAYER_LINKS_${folder})
    list(APPEND libs ${TAMSEL_LAYER_LIB_${dep}})
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# tamsel_layer_libraries(<regex> [LINK libs...] [EXCLUDE files...]): for
# each row of the table whose folder matches the regex and names a library, a
# static library of the .cpp files directly in the folder (but the EXCLUDEd
# ones), linking the libraries of the folders its row links and the LINK ones.
function(tamsel_layer_libraries regex)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;EXCLUDE")
  foreach(folder IN LISTS TAMSEL_LAYER_FOLDERS)
    if(NOT folder MATCHES "${regex}" OR TAMSEL_LAYER_LIB_${folder} STREQUAL "-")
      continue()
    endif()
    tamsel_layer_links(deps ${folder})
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(arg_EXCLUDE)
      list(REMOVE_ITEM sources ${arg_EXCLUDE})
    endif()
    add_library(${TAMSEL_LAYER_LIB_${folder}} STATIC ${sources})
    target_link_libraries(${TAMSEL_LAYER_LIB_${folder}} PUBLIC ${deps} ${arg_LINK})
  endforeach()
endfunction()

# tamsel_optional_targets(names...): declares names that this configuration
# does not build (the desktop's libraries without the desktop), which
# tamsel_existing_targets and tamsel_link_existing then pass over.
function(tamsel_optional_targets)
  set_property(GLOBAL APPEND PROPERTY TAMSEL_OPTIONAL_TARGETS ${ARGN})
endfunction()

# tamsel_existing_targets(out names...): the names that are targets; a name
# that is none stops the configuration unless it was declared optional.
function(tamsel_existing_targets out)
  get_property(optional GLOBAL PROPERTY TAMSEL_OPTIONAL_TARGETS)
  set(existing)
  foreach(name IN LISTS ARGN)
    if(TARGET ${name})
      list(APPEND existing ${name})
    elseif(NOT name IN_LIST optional)
      message(FATAL_ERROR "${name} is no target of this build, nor declared optional")
    endif()
  endforeach()
  set(${out} ${existing} PARENT_SCOPE)
endfunction()

# tamsel_link_existing(target libs...): links the libraries that exist, and
# fails on a name that is neither a target nor declared optional.
function(tamsel_link_existing target)
  tamsel_existing_targets(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()
