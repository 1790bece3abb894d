set(TEST_DEPS ov_base)
