# The self-test's driver, worker, probes and report on fixture models. Links
# their sources and the model data readers alone rather than the whole
# application, with the formula typesetting and the application's fonts for
# the typesetting probe on real fonts.
set(TEST_DEPS tamsel_math tamsel_desktop_deps tamsel_data ov_base)
foreach(source selftest/driver selftest/worker selftest/probes selftest/report model/model_data look/fonts)
  target_sources(${TEST_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/${source}.cpp)
endforeach()
# The program itself: the report of the built-in model, with no display.
if(TARGET tamsel-brellan)
  add_test(NAME test_desktop_selftest_program
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/program_test.sh $<TARGET_FILE:tamsel-brellan>)
  set_tests_properties(test_desktop_selftest_program PROPERTIES TIMEOUT 900)
endif()
