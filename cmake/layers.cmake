# tamsel_layer(name DEPS libs... [DIRS folders...] [EXCLUDE stems...] [FILES stems...])
# A static library of one engine layer: the .cpp files directly in each of
# DIRS, less the EXCLUDE stems (of engine/mp), or the FILES stems of
# engine/mp. It links the layers named in DEPS and nothing else.
function(tamsel_layer name)
  cmake_parse_arguments(L "" "" "DEPS;DIRS;EXCLUDE;FILES" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(stem IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/engine/mp/${stem}.cpp)
  endforeach()
  foreach(stem IN LISTS L_FILES)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/engine/mp/${stem}.cpp)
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
