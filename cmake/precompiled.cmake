# Precompiled headers. Parsing the standard library's and GMP's headers is
# a large part of compiling a file at -O1 or -O0, and about a fifth of a
# test file at -O3. The test programs share one precompiled header of these
# and GoogleTest's (tests/CMakeLists.txt); in the sanitizer build the
# libraries take them too.
#
# Only outside headers are precompiled, never the project's own: a file
# still includes every header of the project it uses (tools/check_layers.sh
# checks those), and a header edited rebuilds no more than before. None of
# these headers reacts to a macro that a file defines before its includes
# (GLFW_INCLUDE_NONE and PCRE2_CODE_UNIT_WIDTH stay outside for that).
set(TAMSEL_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <cmath> <complex> <cstddef> <cstdint> <cstring> <functional> <limits>
    <map> <memory> <mutex> <optional> <span> <string> <string_view> <unordered_map> <utility> <variant>
    <vector> <charconv> <unordered_set> <stdexcept> <tuple> <gmpxx.h> <mpfr.h>)

# The libraries of the optimised build (the program ./run.sh ships) are
# compiled without: there a precompiled header saves a sixth of their time,
# and GCC 12's inliner, given one, reaches false reports of std::string
# copies (the top CMakeLists.txt) in library files that have none otherwise.
if(NOT TAMSEL_SANITIZE)
  function(tamsel_precompiled target)
  endfunction()
  return()
endif()

# The engine's and the model's libraries share one precompiled header:
# their compile options are the same (a precompiled header serves only
# files compiled with the options it was made with).
add_library(tamsel_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(tamsel_pch PRIVATE ov_deps)
target_precompile_headers(tamsel_pch PRIVATE ${TAMSEL_PRECOMPILED_HEADERS})

# tamsel_precompiled(target [OWN headers...] [FROM other]): the target's
# files start from the shared precompiled header, from one of its own of
# the shared headers and the ones given (for libraries whose toolkits bring
# options of their own), or from the one of another target.
function(tamsel_precompiled target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FROM" "OWN")
  if(arg_OWN)
    target_precompile_headers(${target} PRIVATE ${TAMSEL_PRECOMPILED_HEADERS} ${arg_OWN})
  elseif(arg_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_FROM})
  else()
    target_precompile_headers(${target} REUSE_FROM tamsel_pch)
  endif()
endfunction()
