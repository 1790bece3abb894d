set(TEST_DEPS tamsel_math tamsel_desktop_deps tamsel_data ov_base)
