set(TEST_DEPS ov_core ov_script ov_sym ov_mp)
