/*
 * Looks capability keys up in a package, trying its relations before its procedures, and pairs the
 * keys with display names as JSON. A key held by both takes the relation's name and kind, and an
 * unknown key still gets its entry, so the result lines up with the input.
 */
#include "engine/ask/refs.h"

#include "engine/ask/index.h"
#include "engine/core/pack.h"

namespace ov::ask {

std::pair<std::string, std::string> capability_name_kind(const Package& package, std::string_view key) {
  if (const Relation* r = find_procedure(package.relations, key)) return {r->name, std::string(kFormulaKind)};
  if (const Procedure* p = find_procedure(package.procedures, key)) return {p->name, std::string(kProcedureKind)};
  return {};
}

std::vector<Json> capability_refs(const Package& package, std::span<const std::string> keys) {
  std::vector<Json> out;
  out.reserve(keys.size());
  for (const std::string& key : keys)
    out.push_back(Json::object({{"capability", Json::string(key)},
                                {"name", Json::string(capability_name_kind(package, key).first)}}));
  return out;
}

}  // namespace ov::ask
