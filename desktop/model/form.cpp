/*
 * Looks the key up in the package, makes a row from each input or symbol found there, then
 * overlays the worked example stored under the same key in the model description. The package
 * decides which rows exist, so a key without a description entry still gets its full set of rows,
 * with blank values. A row's symbol and kind unit must be set before fill_from_example runs, since
 * it reads both. The one-argument build_form fetches the built-in package and description and
 * passes them to the other overload.
 */
#include "desktop/model/form.h"

#include <utility>

#include "brellan/model.h"

namespace tamsel {

namespace {

// The row's value and unit from the worked example: the example's value, and
// its unit unless that is empty; the kind's unit for an input the example
// does not mention.
void fill_from_example(FormRow& row, const CapData* cap) {
  row.value.clear();
  row.unit = row.kind_unit;
  if (cap != nullptr) {
    if (const auto it = cap->example.find(row.symbol); it != cap->example.end()) {
      row.value = it->second.first;
      // With kind unit "m", the example pair ("5", "") gives 5 in m, while ("5", "cm") replaces
      // the unit.
      if (!it->second.second.empty()) row.unit = it->second.second;
    }
  }
  // A second copy, since value and unit change as the user types and these two keep the starting
  // point.
  row.example_value = row.value;
  row.example_unit = row.unit;
}

std::string blanks_for_underscores(std::string text) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

// Leaves the form's target empty and formula false, which marks the form as a procedure's.
void procedure_rows(CapabilityForm& form, const ov::Package& package, const ov::Procedure& procedure,
                    const CapData* cap) {
  for (const ov::InputSpec& input : procedure.inputs) {
    FormRow row;
    row.symbol = input.symbol;
    row.meaning = input.meaning;
    row.kind_unit = kind_unit_of(package, input.kind);
    row.type = std::string(ov::input_type_name(input.type));
    row.choices = input.choices;
    row.required = input.required;
    fill_from_example(row, cap);
    form.rows.push_back(std::move(row));
  }
}

bool names_symbol(const ov::Relation& relation, std::string_view name) {
  for (const ov::RelationSymbol& s : relation.symbols)
    if (s.name == name) return true;
  return false;
}

void relation_rows(CapabilityForm& form, const ov::Package& package, const ov::Relation& relation,
                   const CapData* cap) {
  for (const ov::RelationSymbol& symbol : relation.symbols) {
    FormRow row;
    row.symbol = symbol.name;
    row.meaning = symbol.desc.empty() ? blanks_for_underscores(symbol.kind) : symbol.desc;
    row.kind_unit = kind_unit_of(package, symbol.kind);
    row.type = "number";
    row.required = !symbol.default_value.has_value();
    fill_from_example(row, cap);
    form.rows.push_back(std::move(row));
  }
  // A described target counts only if the relation has a symbol of that name; otherwise the
  // left-hand side is solved for.
  if (cap != nullptr && cap->target && names_symbol(relation, *cap->target))
    form.target = *cap->target;
  else
    form.target = relation.lhs;
  form.example_target = form.target;
  form.formula = true;
}

}  // namespace

std::string kind_unit_of(const ov::Package& package, std::string_view kind) {
  const auto it = package.kinds.find(kind);
  return it == package.kinds.end() ? std::string() : it->second.unit;
}

std::optional<CapabilityForm> build_form(const ov::Package& package, const ModelDescription& description,
                                         std::string_view key) {
  const CapData* cap = description.cap(key);
  CapabilityForm form;
  if (const ov::Relation* relation = ov::find_procedure(package.relations, key)) {
    relation_rows(form, package, *relation, cap);
  } else if (const ov::Procedure* procedure = ov::find_procedure(package.procedures, key)) {
    procedure_rows(form, package, *procedure, cap);
  } else {
    return std::nullopt;
  }
  form.key = std::string(key);
  form.model_id = kModelId;
  return form;
}

std::optional<CapabilityForm> build_form(std::string_view key) {
  const brellan::Model& model = brellan::get_model();
  // The dereference holds because models() has a row for kModelId.
  return build_form(model.package, model_description(*model_position(kModelId)), key);
}

}  // namespace tamsel
