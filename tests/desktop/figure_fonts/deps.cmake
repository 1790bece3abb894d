# The figure font database makes its fontconfig configuration current for the
# whole process, so it is tested in a program of its own.
set(TEST_DEPS tamsel_model)
