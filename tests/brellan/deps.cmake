# The model (which brings the question reader), and the figures two tests draw
# of its capabilities.
set(TEST_DEPS brellan ov_figures)
