set(TEST_DEPS ov_runtime)
