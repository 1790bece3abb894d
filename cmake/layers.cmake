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

# tamsel_engine_layers(): a static library for each engine folder of the
# table, of the .cpp files directly in it, linking the libraries of the
# folders its row links (the lowest, ov_deps).
function(tamsel_engine_layers)
  foreach(folder IN LISTS TAMSEL_LAYER_FOLDERS)
    if(NOT folder MATCHES "^engine/")
      continue()
    endif()
    tamsel_layer_links(deps ${folder})
    if(NOT deps)
      set(deps ov_deps)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    add_library(${TAMSEL_LAYER_LIB_${folder}} STATIC ${sources})
    target_link_libraries(${TAMSEL_LAYER_LIB_${folder}} PUBLIC ${deps})
  endforeach()
endfunction()

# tamsel_link_existing(target libs...): links the libraries that exist.
function(tamsel_link_existing target)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
