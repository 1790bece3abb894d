# Sourced by run.sh and test.sh: ccache (installed with the build's packages)
# keys objects by paths relative to the checkout, so that the program
# ./run.sh builds and the optimised build of ./test.sh, which compile the
# libraries with the same flags in other folders, share them, as do clones in
# other folders; the test files use a precompiled header.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
