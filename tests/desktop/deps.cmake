# The desktop application's tests: its top layer (which brings the layers
# below, the model and the engine), and the window tests under a virtual X
# server.
set(TEST_DEPS tamsel_program)
if(TEST_NAME STREQUAL "test_desktop")
  # The run of random editing keys over the window's fields, drawn from a
  # fixed start (random_keys_test.cpp), is a test of its own, so that it runs beside the
  # other tests of the program.
  set(TEST_COMMAND ${TEST_NAME} --gtest_brief=1 --gtest_filter=-RandomKeys.*)
  add_test(NAME test_desktop_window_random_keys COMMAND ${TEST_NAME} --gtest_brief=1 --gtest_filter=RandomKeys.*)
  # (24 s to 69 s in the sanitizer build on two cores.)
  set_tests_properties(test_desktop_window_random_keys PROPERTIES TIMEOUT 300 PROCESSORS 2)
  # The window test's groups of checks, each a test of its own on a virtual
  # display of its own (window_test.sh), so that they run side by side, with
  # its timeout in seconds: three times or more the longest it took in the
  # sanitizer build on two cores of a machine busy with other builds (arrows
  # 518 s, units over 360 s, editing 180 s, tree 160 s, about_copy 122 s,
  # lists 103 s, busy 95 s, keys 88 s, pages 63 s, search 50 s, ask 45 s,
  # dense 31 s, start 30 s, dark 27 s, console 22 s, overview 15 s). The
  # longest start first.
  set(window_groups arrows:1560 units:1200 editing:600 tree:480 about_copy:400 lists:360 busy:300 keys:300 pages:240 ask:180
                    search:180 start:180 dense:180 dark:180 overview:180 console:180)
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
