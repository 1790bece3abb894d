set(TEST_DEPS ov-engine)
