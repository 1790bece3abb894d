set(TEST_DEPS tamsel_math tamsel_desktop_deps tamsel_data ov_base)
# The window test needs an X display; under CTest it runs in a virtual one.
find_program(TAMSEL_XVFB_RUN xvfb-run)
if(TAMSEL_XVFB_RUN)
  add_test(NAME ${TEST_NAME}_xvfb
           COMMAND ${TAMSEL_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                   $<TARGET_FILE:${TEST_NAME}> --gtest_brief=1)
  set_tests_properties(${TEST_NAME}_xvfb PROPERTIES TIMEOUT 300)
endif()
