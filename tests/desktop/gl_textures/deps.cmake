set(TEST_DEPS tamsel_app)
# Textures need an OpenGL context, hence an X display: CTest runs the program
# in a virtual one. Without xvfb-run (or any display) the test fails rather
# than passing unseen.
find_program(TAMSEL_XVFB_RUN xvfb-run)
if(TAMSEL_XVFB_RUN)
  # xvfb-run -a picks the first free display number; two started at once
  # may pick the same one, so these programs take turns. -noreset keeps the
  # server up between tests: without it the server resets when a test's
  # window closes, and the next test may not connect while it does.
  set(TEST_LOCK xvfb_run)
  set(TEST_COMMAND ${TAMSEL_XVFB_RUN} -a -s "-screen 0 640x480x24 -noreset" $<TARGET_FILE:${TEST_NAME}> --gtest_brief=1)
endif()
