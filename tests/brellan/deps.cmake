set(TEST_DEPS brellan)
