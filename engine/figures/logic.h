// Readers and writers of the logic texts that some inputs hold: assignment
// lists ("A=1, B=0") and propositional formulas ("(a and b) -> !c"). None of
// them evaluates anything; a text that does not fit gives none. Offsets are
// byte offsets into UTF-8 text, end offsets exclusive.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::fig {

// Longest text either reader accepts, in bytes.
inline constexpr std::size_t kMaxLogicText = 400;
// Most names an assignment list or formula may use.
inline constexpr std::size_t kMaxLogicVariables = 6;

// One "name = value" of an assignment list: the name as written and the byte
// span of its value.
struct AssignmentEntry {
  std::string name;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
};

// 1 to 6 entries with distinct names, in the order written; values are
// true/false/t/f/1/0 in any letter case. None for any other text.
std::optional<std::vector<AssignmentEntry>> read_assignment_list(std::string_view text);
// The truth value of a value text that read_assignment_list accepted.
bool assignment_value(std::string_view value);
// The text with every entry's value replaced by values[i], each written in
// the form of the value it replaces (1/0, t/f or true/false, in its case). A
// missing value counts as false.
std::string rewrite_assignment(std::string_view text, const std::vector<AssignmentEntry>& entries,
                               const std::vector<bool>& values);

// One occurrence of a variable in a formula.
struct VariableOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;
};

struct FormulaScan {
  std::vector<std::string> variables;  // distinct, ascending byte-wise
  std::vector<VariableOccurrence> occurrences;  // in text order
};

// Recognises a propositional formula: only known tokens, at least one
// operator and 1 to 6 distinct variables. Parentheses are not matched and
// operands are not counted.
std::optional<FormulaScan> scan_formula(std::string_view text);
// The text with each occurrence replaced by true_text or false_text as
// `value` gives for its name.
std::string substitute_variables(std::string_view text, const std::vector<VariableOccurrence>& occurrences,
                                 const std::function<bool(std::string_view)>& value,
                                 std::string_view true_text, std::string_view false_text);

}  // namespace ov::fig
