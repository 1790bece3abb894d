# The desktop application's tests: its top layer (which brings the layers
# below, the model and the engine), and the window tests under a virtual X
# server.
set(TEST_DEPS tamsel_program)
if(TEST_NAME STREQUAL "test_desktop")
  # The window test's groups of checks, each a test of its own on a virtual
  # display of its own (window_test.sh), so that they run side by side, with
  # its timeout in seconds: three times or more the longest it took in the
  # sanitizer build on two busy cores. The longest start first.
  set(window_groups arrows:960 units:360 about_copy:300 lists:300 busy:300 ask:240 keys:240 start:180 search:180
                    tree:180 pages:180 dense:180 dark:180 overview:180 console:180)
  set(cost 100)
  foreach(group_timeout IN LISTS window_groups)
    string(REPLACE ":" ";" pair ${group_timeout})
    list(GET pair 0 group)
    list(GET pair 1 timeout)
    add_test(NAME test_desktop_window_${group}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:tamsel-brellan>
                     ${CMAKE_CURRENT_BINARY_DIR}/desktop_screenshots ${group})
    set_tests_properties(test_desktop_window_${group} PROPERTIES TIMEOUT ${timeout} COST ${cost})
    math(EXPR cost "${cost} - 1")
  endforeach()
endif()
