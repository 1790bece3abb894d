set(TEST_DEPS brellan ov-engine tamsel_data)
