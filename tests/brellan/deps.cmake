set(TEST_DEPS brellan ov_figures ov_ask)
