set(TEST_DEPS ov_ask)
