# The tests parse and render every document they draw with librsvg.
set(TEST_DEPS ov_figures)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
target_link_libraries(${TEST_NAME} PRIVATE PkgConfig::RSVG)
