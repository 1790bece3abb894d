set(TEST_DEPS ov_script)
