set(TEST_DEPS tamsel_math)
