set(TEST_DEPS tamsel_math tamsel_desktop_deps tamsel_data ov_base)
# The window test needs an X display: CTest runs it in a virtual one. Without
# xvfb-run (or any display) the test fails rather than passing unseen.
find_program(TAMSEL_XVFB_RUN xvfb-run)
if(TAMSEL_XVFB_RUN)
  # xvfb-run -a picks the first free display number; two started at once
  # may pick the same one, so these programs take turns. -noreset keeps the
  # server up between tests: without it the server resets when a test's
  # window closes, and the next test may not connect while it does.
  set(TEST_LOCK xvfb_run)
  set(TEST_COMMAND ${TAMSEL_XVFB_RUN} -a -s "-screen 0 1024x768x24 -noreset" $<TARGET_FILE:${TEST_NAME}> --gtest_brief=1)
endif()
