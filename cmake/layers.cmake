# tamsel_layer(name DEPS libs... DIRS folders...)
# A static library of one engine layer: the .cpp files directly in each of
# DIRS. It links the layers named in DEPS and nothing else.
function(tamsel_layer name)
  cmake_parse_arguments(L "" "" "DEPS;DIRS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# tamsel_link_existing(target libs...): links the libraries that exist.
function(tamsel_link_existing target)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
