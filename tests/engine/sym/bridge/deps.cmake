set(TEST_DEPS ov_engine)
