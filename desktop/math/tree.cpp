/*
 * Checks the shape of a formula tree before it is laid out. check looks at the node kind, tests
 * the number and types of its arguments and calls itself on the child nodes. The first defect
 * found is handed up unchanged through the callers, so a message names the faulty node and not the
 * path to it; an empty optional means the tree passed.
 */
#include "desktop/math/tree.h"

#include <cmath>
#include <string_view>

namespace tamsel::math {
namespace {

using Items = std::vector<ov::Json>;
using Error = std::optional<std::string>;

Error text_error(std::string_view kind) {
  std::string m(kind);
  m += ": text";
  return m;
}

// Serves both a known kind with a wrong argument count and a kind that check does not know, hence
// the shared wording.
Error arity_error(std::string_view kind, std::size_t n) {
  std::string m = "unknown node ";
  m += kind;
  m += " with ";
  m += std::to_string(n);
  m += " arguments";
  return m;
}

// Infinity and NaN are refused as well, since the number is used as a width in em.
bool finite_number(const ov::Json& v) {
  if (!v.is_number()) return false;
  std::optional<double> d = v.to_double();
  return d && std::isfinite(*d);
}

// Declared early because check and check_optional call each other.
Error check(const ov::Json& node);

Error check_optional(const ov::Json& v) {
  if (v.is_null()) return std::nullopt;
  return check(v);
}

Error check(const ov::Json& node) {
  // The order matters: the first element may be read only once the node is known to be an array
  // that is not empty.
  if (!node.is_array() || node.items().empty() || !node.items()[0].is_string())
    return "not a node: " + node.dump();
  const Items& a = node.items();
  const std::string& k = a[0].as_string();
  // Counts the arguments without the kind, so a[n] is the last one.
  const std::size_t n = a.size() - 1;

  // Leaf kinds need one string; further arguments are not looked at.
  if (k == "i" || k == "k" || k == "n" || k == "o" || k == "p" || k == "r" || k == "t") {
    if (n >= 1 && a[1].is_string()) return std::nullopt;
    return text_error(k);
  }
  // An empty row is valid, as the loop then has nothing to check.
  if (k == "g") {
    if (n < 1 || !a[1].is_array()) return std::string("g: row");
    for (const ov::Json& child : a[1].items())
      if (Error e = check(child)) return e;
    return std::nullopt;
  }
  if (k == "s") {
    if (n >= 1 && finite_number(a[1])) return std::nullopt;
    return std::string("s: em");
  }
  if (k == "_" || k == "^") {
    if (n != 2) return arity_error(k, n);
    if (Error e = check(a[1])) return e;
    return check(a[2]);
  }
  if (k == "^_") {
    if (n != 3) return arity_error(k, n);
    for (std::size_t i = 1; i <= 3; ++i)
      if (Error e = check(a[i])) return e;
    return std::nullopt;
  }
  if (k == "f") {
    if (n < 2) return arity_error(k, n);
    if (Error e = check(a[1])) return e;
    return check(a[2]);
  }
  // The second argument is optional, but is checked as a node when present.
  if (k == "q") {
    if (n < 1) return arity_error(k, n);
    if (Error e = check(a[1])) return e;
    if (n >= 2) return check(a[2]);
    return std::nullopt;
  }
  if (k == "a") {
    if (n != 2) return arity_error(k, n);
    if (!a[1].is_string()) return text_error(k);
    return check(a[2]);
  }
  if (k == "d") {
    if (n != 3) return arity_error(k, n);
    if (!a[1].is_string() || !a[2].is_string()) return text_error(k);
    return check(a[3]);
  }
  if (k == "L") {
    if (n != 3) return arity_error(k, n);
    if (!a[1].is_string()) return text_error(k);
    // Null marks an argument that is left out, so it passes.
    if (Error e = check_optional(a[2])) return e;
    return check_optional(a[3]);
  }
  if (k == "m") {
    if (n < 3) return arity_error(k, n);
    if (!a[1].is_array()) return std::string("m: rows");
    // Rows may differ in length, and empty ones pass; layout_matrix sizes its columns by the
    // longest row.
    for (const ov::Json& row : a[1].items()) {
      if (!row.is_array()) return std::string("m: row");
      for (const ov::Json& cell : row.items())
        if (Error e = check(cell)) return e;
    }
    if (!a[2].is_string() || !a[3].is_string()) return text_error(k);
    return std::nullopt;
  }
  return arity_error(k, n);
}

}  // namespace

std::optional<std::string> check_math_node(const ov::Json& node) { return check(node); }

}  // namespace tamsel::math
