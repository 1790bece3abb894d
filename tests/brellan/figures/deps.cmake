# The figures of the built-in model, end to end; every document is parsed and
# rendered with librsvg.
set(TEST_DEPS brellan ov_figures)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
target_link_libraries(${TEST_NAME} PRIVATE PkgConfig::RSVG)
