set(TEST_DEPS ov_numlib)
