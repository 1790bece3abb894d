# Formulas on the application's font registry.
set(TEST_DEPS tamsel_look)
