# The figure code needs only JSON, number text and Unicode of the engine
# core; the rest of the core leans on the script runtime and further
# subsystems, so the test builds just those three sources into a private
# library. The tests also parse and render every document they draw with
# librsvg.
set(TEST_DEPS ov_figures)
if(NOT TARGET figures_test_core)
  add_library(figures_test_core STATIC
    ${PROJECT_SOURCE_DIR}/engine/core/json.cpp
    ${PROJECT_SOURCE_DIR}/engine/core/num.cpp
    ${PROJECT_SOURCE_DIR}/engine/core/unicode.cpp)
  target_link_libraries(figures_test_core PUBLIC ov_deps)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
target_link_libraries(${TEST_NAME} PRIVATE figures_test_core PkgConfig::RSVG)
