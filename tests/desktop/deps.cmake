# The desktop application's tests: its top layer (which brings the layers
# below, the model and the engine), and the window tests under a virtual X
# server.
set(TEST_DEPS tamsel_program)
if(TEST_NAME STREQUAL "test_desktop")
  add_test(NAME test_desktop_window
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:tamsel-brellan>
                   ${CMAKE_CURRENT_BINARY_DIR}/desktop_screenshots)
  set_tests_properties(test_desktop_window PROPERTIES TIMEOUT 600)
endif()
