/*
 * Turns the JSON text of a model package into a Package of plain records and looks records up in
 * it. read_package parses the text and passes each part to a read_ helper; the first failure
 * travels straight back, so a caller gets a complete Package or one error text. Plain members of
 * the wrong type fall back to empty or default values, while bad expressions, input types and
 * dimensions reject the package. Once kinds and procedures are in, a second pass prepares the
 * units and JSON fragments that answers repeat.
 */
#include "engine/core/pack.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/answer.h"
#include "engine/script/value.h"

namespace ov {
namespace {

// One shared null, so that member can return a reference even when there is nothing to refer to.
const Json kNull;

// A member by name; a later duplicate wins. A non-object reads as an object
// without members.
const Json& member(const Json& obj, std::string_view key) {
  const Json* m = obj.find_last(key);
  // The reference points into obj or at kNull, so obj must outlive its use. An absent member and
  // one written as null look the same here.
  return m ? *m : kNull;
}

bool has_member(const Json& obj, std::string_view key) { return obj.find_last(key) != nullptr; }

// Absent and not a string both give the empty text, so a caller with another default tests for
// empty, as read_symbol does for role and sign.
std::string text_field(const Json& obj, std::string_view key) {
  const Json& v = member(obj, key);
  return v.is_string() ? v.as_string() : std::string();
}

std::vector<std::string> text_list(const Json& obj, std::string_view key) {
  std::vector<std::string> out;
  const Json& v = member(obj, key);
  if (!v.is_array()) return out;
  // Items that are not strings are dropped and later ones move up: ["a", 3, "b"] gives a and b.
  for (const Json& item : v.items())
    if (item.is_string()) out.push_back(item.as_string());
  return out;
}

// Only a JSON boolean counts: 1 or "true" gives the fallback.
bool bool_field(const Json& obj, std::string_view key, bool fallback) {
  const Json& v = member(obj, key);
  return v.is_bool() ? v.as_bool() : fallback;
}

const std::vector<Json>& record_list(const Json& obj, std::string_view key) {
  // Static because the function returns a reference. A missing list then simply gives its caller's
  // loop no rounds.
  static const std::vector<Json> kEmpty;
  const Json& v = member(obj, key);
  return v.is_array() ? v.items() : kEmpty;
}

// A required list of expression nodes.
Fallible<std::vector<ExprNode>> node_list_field(const Json& obj, std::string_view key) {
  const Json& v = member(obj, key);
  // Unlike record_list, an absent member is a failure here, not an empty list.
  if (!v.is_array()) return fail("expected a list");
  return read_node_list(v);
}

std::string decimal(std::uint64_t v) {
  // The longest values take 20 characters (20 digits unsigned, or a minus sign and 19 digits).
  // to_chars writes no terminating zero, so r.ptr marks the end.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string decimal(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<Bound> bound_field(const Json& obj, std::string_view key) {
  const Json& v = member(obj, key);
  if (!v.is_number()) return std::nullopt;
  // Whole numbers go first so that the text keeps their exact digits. Past 2^53 the double beside
  // it may be rounded: 9007199254740993 keeps that text but is stored as 9007199254740992.
  if (auto i = v.to_int64()) return Bound{static_cast<double>(*i), decimal(*i)};
  auto d = v.to_double();
  if (d && std::isfinite(*d)) return Bound{*d, float_repr(*d)};
  return std::nullopt;
}

// Works on the number's text and takes digits alone, so a text with a sign, point or exponent,
// such as -1 or 1e2, means no limit.
std::optional<std::uint64_t> count_field(const Json& obj, std::string_view key) {
  const Json& v = member(obj, key);
  if (!v.is_number()) return std::nullopt;
  const std::string_view t = v.as_number_text();
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  // A value above 18446744073709551615 makes from_chars report an error, so it gives no count
  // instead of a wrapped one.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

// A symbol default written as a text.
Fallible<double> read_default_text(std::string_view text) {
  // Trimmed here because read_float_literal accepts no white space: " 2.5 " reads as 2.5, while a
  // text of spaces alone fails below.
  std::string_view t = uni::trim(text);
  if (t.empty()) return fail("cannot parse float from empty string");
  if (auto d = read_float_literal(t)) return *d;
  return fail("invalid float literal");
}

// The relation's key serves only the error text; the name comes from the relation's "order" list,
// not from the symbol's own record.
Fallible<RelationSymbol> read_symbol(const Json& s, std::string name, const std::string& key) {
  RelationSymbol sym;
  sym.name = std::move(name);
  sym.kind = text_field(s, "kind");
  sym.role = text_field(s, "role");
  if (sym.role.empty()) sym.role = "plain";
  sym.sign = text_field(s, "sign");
  if (sym.sign.empty()) sym.sign = "any";
  sym.desc = text_field(s, "desc");
  const Json& def = member(s, "default");
  // A default that is not an object leaves default_value unset. Once it is an object, its value
  // must be a number or a readable text, or the whole package fails.
  if (def.is_object()) {
    SymbolDefault d;
    const Json& value = member(def, "value");
    if (value.is_number()) {
      auto x = value.to_double();
      d.value = (x && std::isfinite(*x)) ? *x : 0.0;
    } else if (value.is_string()) {
      auto x = read_default_text(value.as_string());
      if (!x) return x.failure();
      d.value = *x;
    } else {
      return fail(key + ": bad default");
    }
    d.unit = text_field(def, "unit");
    const Json& assumption = member(def, "assumption");
    // Left unset when absent, which keeps "no assumption" distinct from an empty one.
    if (assumption.is_string()) d.assumption = assumption.as_string();
    d.unless = text_list(def, "unless");
    sym.default_value = std::move(d);
  }
  return sym;
}

// "alt" and "variants" may be absent, but "terms" and "bounded_terms" must be lists, and "form" is
// handed to the expression reader whether present or not.
Fallible<RelationForm> read_relation_form(const Json& f) {
  RelationForm form;
  const Json& alt = member(f, "alt");
  if (alt.is_object()) {
    auto a = read_expression_node(alt);
    if (!a) return a.failure();
    form.alt = std::move(a).value();
  }
  const Json& variants = member(f, "variants");
  if (variants.is_array()) {
    auto v = read_node_list(variants);
    if (!v) return v.failure();
    form.variants = std::move(v).value();
  }
  auto main = read_expression_node(member(f, "form"));
  if (!main) return main.failure();
  form.form = std::move(main).value();
  auto terms = node_list_field(f, "terms");
  if (!terms) return terms.failure();
  form.terms = std::move(terms).value();
  auto bounded = node_list_field(f, "bounded_terms");
  if (!bounded) return bounded.failure();
  form.bounded_terms = std::move(bounded).value();
  return form;
}

Fallible<Relation> read_relation(const Json& r) {
  Relation rel;
  const std::string key = text_field(r, "key");
  const Json& symbols = member(r, "symbols");
  if (!symbols.is_object()) return fail("no symbols");
  // "order" decides both which symbols the relation gets and their sequence: a symbol it does not
  // name is left out, and a name it lacks in "symbols" is a failure.
  for (std::string& name : text_list(r, "order")) {
    const Json* s = symbols.find_last(name);
    if (!s) return fail("the order names " + name + ", which symbols lacks");
    // The name is moved away here, so the lookup and the message above must come first.
    auto sym = read_symbol(*s, std::move(name), key);
    if (!sym) return sym.failure();
    rel.symbols.push_back(std::move(sym).value());
  }
  const Json& forms = member(r, "forms");
  if (!forms.is_object()) return fail("no forms");
  for (const auto& [name, list] : forms.members()) {
    if (!list.is_array()) return fail("bad forms");
    std::vector<RelationForm> out;
    for (const Json& f : list.items()) {
      auto form = read_relation_form(f);
      if (!form) return form.failure();
      out.push_back(std::move(form).value());
    }
    // A later list under the same name replaces the earlier one, in keeping with member.
    rel.forms.insert_or_assign(name, std::move(out));
  }
  rel.key = key;
  rel.name = text_field(r, "name");
  rel.equation = text_field(r, "equation");
  rel.lhs = text_field(r, "lhs");
  rel.assumptions = text_list(r, "assumptions");
  rel.requires_ = text_list(r, "requires");
  rel.excludes = text_list(r, "excludes");
  rel.dimensions_consistent = bool_field(r, "dimensions_consistent", false);
  auto residual = node_list_field(r, "residual_terms");
  if (!residual) return residual.failure();
  rel.residual_terms = std::move(residual).value();
  auto bounded = node_list_field(r, "residual_bounded");
  if (!bounded) return bounded.failure();
  rel.residual_bounded = std::move(bounded).value();
  rel.family = text_field(r, "family");
  rel.examples = text_list(r, "examples");
  return rel;
}

Fallible<InputSpec> read_input(const Json& i) {
  InputSpec in;
  in.symbol = text_field(i, "symbol");
  in.kind = text_field(i, "kind");
  in.meaning = text_field(i, "meaning");
  // An input is optional only when the package says false outright.
  in.required = bool_field(i, "required", true);
  const std::string type = text_field(i, "type");
  // A missing type arrives as the empty name and reads as Number; an unknown one rejects the
  // package.
  const std::optional<InputType> known = read_input_type(type);
  if (!known) return fail(in.symbol + ": unknown input type " + str_repr(type));
  in.type = *known;
  in.choices = text_list(i, "choices");
  in.min = bound_field(i, "min");
  in.max = bound_field(i, "max");
  in.min_length = count_field(i, "min_length");
  in.max_length = count_field(i, "max_length");
  return in;
}

Fallible<Procedure> read_procedure(const Json& p) {
  Procedure proc;
  for (const Json& i : record_list(p, "inputs")) {
    auto in = read_input(i);
    if (!in) return in.failure();
    proc.inputs.push_back(std::move(in).value());
  }
  for (const Json& o : record_list(p, "outputs")) {
    OutputSpec out;
    const Json& expr = member(o, "expr");
    // Null or absent means the output has no formula; any other value must read as an expression.
    if (!expr.is_null()) {
      auto e = read_expression_node(expr);
      if (!e) return e.failure();
      out.expr = std::move(e).value();
    }
    out.symbol = text_field(o, "symbol");
    out.kind = text_field(o, "kind");
    out.meaning = text_field(o, "meaning");
    proc.outputs.push_back(std::move(out));
  }
  for (const Json& c : record_list(p, "conditions")) {
    Condition cond;
    cond.text = text_field(c, "text");
    auto diff = read_expression_node(member(c, "diff"));
    if (!diff) return diff.failure();
    cond.diff = std::move(diff).value();
    cond.op = text_field(c, "op");
    proc.conditions.push_back(std::move(cond));
  }
  for (const Json& e : record_list(p, "equations")) {
    auto lhs = read_expression_node(member(e, "lhs"));
    if (!lhs) return lhs.failure();
    auto rhs = read_expression_node(member(e, "rhs"));
    if (!rhs) return rhs.failure();
    proc.equations.push_back(Equation{std::move(lhs).value(), std::move(rhs).value()});
  }
  proc.key = text_field(p, "key");
  proc.name = text_field(p, "name");
  proc.method = text_field(p, "method");
  proc.primary = text_field(p, "primary");
  proc.assumptions = text_list(p, "assumptions");
  proc.structured_example = text_field(p, "structured_example");
  proc.native = bool_field(p, "native", false);
  proc.topic = text_field(p, "topic");
  proc.keywords = text_list(p, "keywords");
  proc.templates = text_list(p, "templates");
  proc.questions = text_list(p, "questions");
  return proc;
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

struct InputTypeName {
  InputType type;
  std::string_view name;
};

// Serves both directions, so a new InputType needs a row here: without it input_type_name gives an
// empty name and read_input_type does not know the type.
constexpr InputTypeName kInputTypeNames[] = {
    {InputType::Number, "number"}, {InputType::Integer, "integer"}, {InputType::Choice, "choice"},
    {InputType::Vector, "vector"}, {InputType::Text, "text"},       {InputType::Matrix, "matrix"},
    {InputType::Boolean, "boolean"}, {InputType::Edges, "edges"},
};

// What every answer of the procedure repeats, worked out once: the units of
// its kinds and the JSON of its texts.
void resolve_for_answers(const Package& pkg, Procedure& proc) {
  for (InputSpec& in : proc.inputs) {
    in.kind_unit = kind_unit(pkg, in.kind);
    // The flag compares addresses, so the loop must run over references into proc.inputs. For
    // symbols a, b, a the flags are true, true, false.
    in.answer_json = InputSpec::AnswerJson{json_string(in.symbol) + ',', find_input(proc, in.symbol) == &in};
  }
  for (OutputSpec& out : proc.outputs) {
    // Set before answer_json, which dereferences it. Symbol F with unit N gives the row start
    // ],["F", and the unit part ,"N".
    out.kind_unit = kind_unit(pkg, out.kind);
    out.answer_json = OutputAnswerJson{"],[" + json_string(out.symbol) + ',', ',' + json_string(*out.kind_unit),
                                       find_output(proc, out.symbol) == &out};
  }
  std::string texts;
  append_answer_texts(texts, procedure_texts(proc));
  // Copied, not moved, because target_texts below ends with the same text.
  proc.answer_texts_json = texts;
  // Must follow the loop over outputs, since the unit resolved there is dereferenced on the next
  // line. A primary that names no output falls back to the unit of the empty kind name.
  const OutputSpec* primary = find_output(proc, proc.primary);
  std::string unit = primary ? *primary->kind_unit : kind_unit(pkg, "");
  const std::string symbol = json_string(proc.primary);
  // Built before unit is moved into the record. Primary F in N gives ,"unit":"N","solved_for":"F".
  std::string unit_solved_for = ",\"unit\":" + json_string(unit) + ",\"solved_for\":" + symbol;
  proc.primary_json = Procedure::PrimaryJson{std::move(unit), std::move(unit_solved_for),
                                             ",\"target\":" + symbol + texts};
}

}  // namespace

std::string_view input_type_name(InputType type) {
  for (const InputTypeName& t : kInputTypeNames)
    if (t.type == type) return t.name;
  return {};
}

std::optional<InputType> read_input_type(std::string_view name) {
  if (name.empty()) return InputType::Number;
  for (const InputTypeName& t : kInputTypeNames)
    if (t.name == name) return t.type;
  return std::nullopt;
}

Fallible<Package> read_package(std::string_view text) {
  JsonParse parsed = parse_json(text);
  if (!parsed.ok()) {
    std::string msg = parsed.error.description;
    if (parsed.error.line != 0)
      msg += " at line " + decimal(std::uint64_t{parsed.error.line}) + " column " +
             decimal(std::uint64_t{parsed.error.column});
    return fail(std::move(msg));
  }
  // Refers into parsed, which ends with this function, so whatever the package keeps is copied
  // out.
  const Json& doc = *parsed.value;
  Package pkg;

  const Json& kinds = member(doc, "kinds");
  if (!kinds.is_object()) return fail("no kinds");
  for (const auto& [name, k] : kinds.members()) {
    Kind kind;
    kind.name = name;
    kind.unit = text_field(k, "unit");
    kind.difference = bool_field(k, "difference", false);
    std::vector<std::string> dims = text_list(k, "dim");
    // Entries past kBaseDims are ignored, and a shorter list leaves the remaining exponents as
    // Dimension initialises them.
    for (std::size_t i = 0; i < dims.size() && i < static_cast<std::size_t>(kBaseDims); ++i) {
      auto r = read_dimension(dims[i]);
      if (!r) return fail("bad dimension of " + name);
      kind.dim.exp[i] = *r;
    }
    pkg.kinds.insert_or_assign(name, std::move(kind));
  }

  const Json& relations = member(doc, "relations");
  // Relations must be a list, though it may be empty; procedures may be absent altogether.
  if (!relations.is_array()) return fail("no relations");
  for (const Json& r : relations.items()) {
    auto rel = read_relation(r);
    if (!rel) return rel.failure();
    pkg.relations.push_back(std::move(rel).value());
  }

  for (const Json& p : record_list(doc, "procedures")) {
    auto proc = read_procedure(p);
    if (!proc) return proc.failure();
    pkg.procedures.push_back(std::move(proc).value());
  }
  // Needs the kinds read above for the units. It stores text and flags but no pointers to records,
  // so the package can be moved afterwards.
  for (Procedure& proc : pkg.procedures) resolve_for_answers(pkg, proc);

  const Json& labels = member(doc, "labels");
  if (labels.is_object()) {
    for (const auto& [phrase, v] : labels.members()) {
      // A label that is not a pair is skipped without failing the package. In a pair, a part that
      // is not text becomes empty: ["speed", 3] gives kind speed and no tag.
      if (!v.is_array() || v.items().size() != 2) continue;
      const Json& k = v.items()[0];
      const Json& t = v.items()[1];
      pkg.labels.insert_or_assign(phrase, Label{k.is_string() ? k.as_string() : std::string(),
                                                t.is_string() ? t.as_string() : std::string()});
    }
  }

  pkg.model = text_field(doc, "model");
  pkg.distribution = text_field(doc, "distribution");
  pkg.version = text_field(doc, "version");
  pkg.terms = has_member(doc, "terms") ? member(doc, "terms") : Json::null();
  const Json& forms = member(doc, "forms");
  if (forms.is_array()) pkg.forms = forms.items();
  return pkg;
}

const Procedure* find_procedure(const Package& package, std::string_view key) {
  return find_by_key(package.procedures, key);
}

// The first match wins when a symbol repeats, which the first_of_symbol flags rely on. The pointer
// goes into proc.inputs and lasts only while that vector is unchanged.
const InputSpec* find_input(const Procedure& proc, std::string_view symbol) {
  for (const InputSpec& in : proc.inputs)
    if (in.symbol == symbol) return &in;
  return nullptr;
}

const OutputSpec* find_output(const Procedure& proc, std::string_view symbol) {
  for (const OutputSpec& out : proc.outputs)
    if (out.symbol == symbol) return &out;
  return nullptr;
}

std::optional<double> read_float_literal(std::string_view text) {
  std::string_view rest = text;
  double sign = 1.0;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    sign = rest.front() == '-' ? -1.0 : 1.0;
    rest.remove_prefix(1);
  }
  // "infinity", the longest word, has 8 letters, so longer texts skip the word test. The sign is
  // stripped for this test alone: "-Inf" gives minus infinity.
  if (rest.size() <= 8) {
    std::string lower;
    for (char c : rest) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "inf" || lower == "infinity") return sign * std::numeric_limits<double>::infinity();
    // The sign has no effect here: "-nan" gives the same NaN as "nan".
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
  }
  // Gets the whole text, sign included, so sign must not be applied again.
  return parse_decimal(text);
}

const Kind* find_kind(const Package& package, std::string_view name) {
  auto it = package.kinds.find(name);
  return it == package.kinds.end() ? nullptr : &it->second;
}

std::string kind_unit(const Package& package, std::string_view kind) {
  // Answered before the lookup, so a package kind named "number" would not change the result.
  if (kind == "number") return {};
  const Kind* k = find_kind(package, kind);
  // An unknown kind and one without a unit both give empty text; find_kind tells them apart.
  return k ? k->unit : std::string();
}

}  // namespace ov
