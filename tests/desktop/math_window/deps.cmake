set(TEST_DEPS tamsel_math tamsel_desktop_deps)
# The window test needs an X display: CTest runs it in a virtual one.
tamsel_test_under_xvfb(1024x768x24)
tamsel_test_without_leak_check()
