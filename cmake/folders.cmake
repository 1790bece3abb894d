# tamsel_folder_library(name folder deps...)
# An OBJECT library of the .cpp files directly in <folder>; created only when
# the folder has sources. Object libraries let a test link exactly the
# subsystems it needs.
function(tamsel_folder_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# tamsel_link_existing(target libs...): links the libraries that exist.
function(tamsel_link_existing target)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
