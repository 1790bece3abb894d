# The engine core now calls into the script runtime (and it into the
# multiprecision code): link the static engine library, which pulls in only
# the objects these tests reach.
set(TEST_DEPS ov-engine)
