// Relation capabilities for the relation tests, read through the package reader.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/core/pack.h"

namespace ov::relfix {

// The fixture package (read once; a read failure fails the test run).
const Package& package();

// solve_json on the fixture package, the answer parsed.
Json ask(std::string_view request);
std::string outcome_of(const Json& answer);
std::string message_of(const Json& answer);

}  // namespace ov::relfix
