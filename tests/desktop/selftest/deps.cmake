# The self-test's driver, worker, probes and report on fixture models, with
# the formula typesetting and the application's fonts for the typesetting
# probe on real fonts.
set(TEST_DEPS tamsel_selftest)
# The program itself: the report of the built-in model, with no display.
add_test(NAME test_desktop_selftest_program
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/program_test.sh $<TARGET_FILE:tamsel-brellan>)
set_tests_properties(test_desktop_selftest_program PROPERTIES TIMEOUT 900)
