# The question reader needs the engine core (JSON, number text, Unicode,
# units, request values); the core's request values lean on the script
# runtime and it on the symbolic and multiprecision code. Those are linked
# from a private archive, so only the objects actually reached are pulled
# in and nothing of the figures code is needed.
set(TEST_DEPS ov_ask)
if(NOT TARGET ask_test_engine)
  set(ask_test_objects)
  foreach(lib ov_core ov_script ov_sym ov_mp)
    if(TARGET ${lib})
      list(APPEND ask_test_objects $<TARGET_OBJECTS:${lib}>)
    endif()
  endforeach()
  add_library(ask_test_engine STATIC ${ask_test_objects} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(ask_test_engine PUBLIC ov_deps)
endif()
target_link_libraries(${TEST_NAME} PRIVATE ask_test_engine)
