set(TEST_DEPS tamsel_app)
# Textures need an OpenGL context, hence an X display: CTest runs the program
# in a virtual one.
tamsel_test_under_xvfb(640x480x24)
tamsel_test_without_leak_check()
