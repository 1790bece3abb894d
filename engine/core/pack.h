// The model package: the JSON document that tells the engine what the model
// can do (kinds, procedures, relations, the question reader's vocabulary and
// documented questions), read once into immutable records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/fallible.h"
#include "engine/base/json.h"
#include "engine/core/formula.h"
#include "engine/core/native.h"
#include "engine/core/units.h"

namespace ov {

struct Kind {
  std::string name;
  std::string unit;  // the kind's SI unit as a unit expression
  Dimension dim;
  bool difference = false;  // values are differences: offset units add no offset
};

// A limit of an input, with its text as messages show it.
struct Bound {
  double value = 0.0;
  std::string text;
};

// The declared type of an input: how a request value for it is read.
enum class InputType : std::uint8_t { Number, Integer, Choice, Vector, Text, Matrix, Boolean, Edges };

// The type's name as packages write it: "number", "integer", ...
std::string_view input_type_name(InputType type);
// The type of that name, the empty name reading as Number; none for any
// other name.
std::optional<InputType> read_input_type(std::string_view name);

struct InputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  InputType type = InputType::Number;
  bool required = true;
  std::vector<std::string> choices;
  std::optional<Bound> min;
  std::optional<Bound> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  // The unit of the kind as kind_unit gives it, resolved when the package is
  // read; none in a record built by hand (declared_unit then looks it up).
  std::optional<std::string> kind_unit = std::nullopt;
  // Prepared with kind_unit; none in a record built by hand.
  struct AnswerJson {
    std::string symbol_comma;  // the symbol as a JSON string and ',' (an answer's SI row starts so)
    bool first_of_symbol = true;  // no earlier input has this symbol (find_input finds this one)
  };
  std::optional<AnswerJson> answer_json = std::nullopt;
};

// What an answer writes about a declared output, prepared when the package
// is read.
struct OutputAnswerJson {
  // "],[" (the end of the row before), the symbol as a JSON string and ','.
  std::string row_start;
  std::string comma_unit;  // ',', then the unit of its kind as a JSON string
  // No earlier output of the procedure has this symbol (so find_output
  // finds this one).
  bool first_of_symbol = true;
};

struct OutputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<ExprNode> expr;
  // As InputSpec::kind_unit.
  std::optional<std::string> kind_unit = std::nullopt;
  // Prepared with kind_unit; none in a record built by hand.
  std::optional<OutputAnswerJson> answer_json = std::nullopt;
};

struct Condition {
  std::string text;
  ExprNode diff;
  std::string op;
};

struct Equation {
  ExprNode lhs;
  ExprNode rhs;
};

struct Procedure {
  std::string key;
  std::string name;
  std::string topic;
  std::string method;
  std::string primary;
  bool native = false;
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<std::string> assumptions;
  std::vector<Condition> conditions;
  std::vector<Equation> equations;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  std::string structured_example;
  // The body of a native procedure, set by the model that reads the package;
  // none in a record the engine alone reads or builds.
  const NativeBody* native_body = nullptr;
  // The members a solved answer writes about the procedure (its phrase,
  // assumptions, name and equation) as JSON text, written when the package is
  // read; none in a record built by hand, whose answers write them from the
  // members above. Code that changes those members after reading resets it.
  std::optional<std::string> answer_texts_json = std::nullopt;
  // What a solved answer writes about the primary output, prepared with
  // answer_texts_json (and used only beside it).
  struct PrimaryJson {
    std::string unit;             // the unit the answer names (the primary output's)
    std::string unit_solved_for;  // ",\"unit\":…,\"solved_for\":…" with that unit and the primary
    std::string target_texts;     // ",\"target\":…" with the primary, then answer_texts_json
  };
  std::optional<PrimaryJson> primary_json = std::nullopt;
};

struct Label {
  std::string kind;
  std::string tag;
};

struct SymbolDefault {
  double value = 0.0;
  std::string unit;
  std::optional<std::string> assumption;
  std::vector<std::string> unless;
};

struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;  // "plain" when absent or empty
  std::string sign;  // "any" when absent or empty
  std::string desc;
  std::optional<SymbolDefault> default_value;  // the member "default"
};

struct RelationForm {
  ExprNode form;
  std::optional<ExprNode> alt;
  std::vector<ExprNode> variants;
  std::vector<ExprNode> terms;
  std::vector<ExprNode> bounded_terms;
};

struct Relation {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // the member "requires"
  std::vector<std::string> excludes;
  bool dimensions_consistent = false;
  std::vector<ExprNode> residual_terms;
  std::vector<ExprNode> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  NameMap<std::vector<RelationForm>> forms;
};

struct Package {
  std::string distribution;
  std::string version;
  std::string model;
  NameMap<Kind> kinds;
  NameMap<Label> labels;
  Json terms;               // held unchanged; null when absent
  std::vector<Json> forms;  // held unchanged, in document order
  std::vector<Procedure> procedures;
  std::vector<Relation> relations;
  // Empty after reading; the model's initialiser fills it.
  NativeDispatcher native = nullptr;
};

// The package text read into its records, or a one-line error text.
Fallible<Package> read_package(std::string_view text);

// The first record (procedure or relation) whose key equals `key` byte for
// byte, in document order; null when there is none.
template <class Record>
const Record* find_by_key(const std::vector<Record>& records, std::string_view key) {
  for (const Record& r : records)
    if (r.key == key) return &r;
  return nullptr;
}

const Procedure* find_procedure(const Package& package, std::string_view key);
// The procedure's input or output of that symbol, or null.
const InputSpec* find_input(const Procedure& proc, std::string_view symbol);
const OutputSpec* find_output(const Procedure& proc, std::string_view symbol);
// The declaration at place i when it is the first of that symbol (the one
// the search from the start finds) and the package prepared it; null
// otherwise.
template <class Spec>
const Spec* declared_at(const std::vector<Spec>& specs, std::string_view symbol, std::size_t i) {
  if (i >= specs.size()) return nullptr;
  const Spec& guess = specs[i];
  const bool first = guess.answer_json && guess.answer_json->first_of_symbol;
  return first && guess.symbol == symbol ? &guess : nullptr;
}
// find_input and find_output, trying the declaration at place i first:
// inputs and outputs mostly come in the declared order.
inline const InputSpec* find_input(const Procedure& proc, std::string_view symbol, std::size_t i) {
  const InputSpec* guess = declared_at(proc.inputs, symbol, i);
  return guess ? guess : find_input(proc, symbol);
}
inline const OutputSpec* find_output(const Procedure& proc, std::string_view symbol, std::size_t i) {
  const OutputSpec* guess = declared_at(proc.outputs, symbol, i);
  return guess ? guess : find_output(proc, symbol);
}
// The same search over a list of records: the package's procedures or its
// relations.
template <class Record>
const Record* find_procedure(const std::vector<Record>& records, std::string_view key) {
  return find_by_key(records, key);
}

// A decimal floating-point literal: optional sign, digits with an optional
// fraction and exponent, or inf, infinity and nan in any letter case; nothing
// else (no white space, no underscores).
std::optional<double> read_float_literal(std::string_view text);

// The kind of that name, or null.
const Kind* find_kind(const Package& package, std::string_view name);
// The unit of a kind: empty for "number" and for a kind the package lacks.
std::string kind_unit(const Package& package, std::string_view kind);
// The unit of an input's or output's kind: the one resolved with the package,
// else looked up.
template <class Declared>
std::string declared_unit(const Package& package, const Declared& declared) {
  return declared.kind_unit ? *declared.kind_unit : kind_unit(package, declared.kind);
}

}  // namespace ov
