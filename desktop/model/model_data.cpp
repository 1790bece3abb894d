/*
 * Reads the two built-in JSON documents into plain records and keeps the results for the life of
 * the process. Text is parsed into a JSON tree, the read_ functions walk that tree through Record,
 * which checks field names and types, and the first fault leaves by a ReadError that carries its
 * path. read_index turns that error into a DataFault, while read_model swallows it and gives an
 * empty description. The lookups at the end work on the lists cached by model_index and
 * model_description, so pointers and views they return stay valid.
 */
#include "desktop/model/model_data.h"

#include <array>
#include <initializer_list>
#include <mutex>

#include "data/embedded.h"

namespace tamsel {

namespace {

// --- Reading rules shared by every record -----------------------------------
//
// A record is a JSON object; a member that is not a field is skipped with its
// value; a field given twice, a missing required field or a value of the wrong
// JSON type fails the reading. A failure carries a text naming the fault and
// where it is (a path such as [3].topics[1].caps[0]).

struct ReadError {
  // Internal to the readers: read_index and read_model catch it, so callers of the public
  // functions do not see this type.
  std::string message;
};

[[noreturn]] void fail(const std::string& what, const std::string& where) {
  throw ReadError{what + " at " + (where.empty() ? std::string("the top") : where)};
}

// Adds the dot only after a non-empty path: "" and "caps" give "caps", then "caps" and "x" give
// "caps.x".
std::string member_path(const std::string& where, std::string_view key) {
  std::string out = where;
  if (!out.empty()) out += '.';
  out += key;
  return out;
}

std::string item_path(const std::string& where, std::size_t i) {
  std::string out = where;
  out += '[';
  out += std::to_string(i);
  out += ']';
  return out;
}

// The fields of one record, found in one object.
class Record {
 public:
  // Keeps pointers into the given value, so the JSON tree must outlive the Record. The field names
  // are views too, and callers pass literals.
  Record(const ov::Json& value, std::string where, std::initializer_list<std::string_view> fields)
      : where_(std::move(where)) {
    if (!value.is_object()) fail("expected an object", where_);
    for (std::string_view f : fields) slots_.push_back({f, nullptr});
    for (const auto& [key, member] : value.members()) {
      // A key that matches no slot falls through and is ignored. A filled slot is how a repeated
      // field is noticed, so slots must start as null.
      for (auto& slot : slots_) {
        if (slot.name != key) continue;
        if (slot.value != nullptr) fail("duplicate field \"" + key + "\"", where_);
        slot.value = &member;
      }
    }
  }

  // The field's value, or null when it is missing.
  const ov::Json* get(std::string_view name) const {
    for (const auto& slot : slots_) {
      if (slot.name == name) return slot.value;
    }
    return nullptr;
  }
  // Checks presence only: a field given as JSON null passes here and is then refused by the type
  // check of the caller.
  const ov::Json& required(std::string_view name) const {
    const ov::Json* v = get(name);
    if (v == nullptr) fail("missing field \"" + std::string(name) + "\"", where_);
    return *v;
  }
  std::string path(std::string_view name) const { return member_path(where_, name); }

  std::string string(std::string_view name) const { return as_string(required(name), path(name)); }
  // Only a missing field reads as empty; an explicit null fails as a non-string. string_or_null
  // accepts both.
  std::string string_or_empty(std::string_view name) const {
    const ov::Json* v = get(name);
    return v == nullptr ? std::string() : as_string(*v, path(name));
  }
  std::optional<std::string> string_or_null(std::string_view name) const {
    const ov::Json* v = get(name);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return as_string(*v, path(name));
  }

  static std::string as_string(const ov::Json& v, const std::string& where) {
    if (!v.is_string()) fail("expected a string", where);
    return v.as_string();
  }
  // Returns the array inside the JSON tree, not a copy, so the reference lives only as long as the
  // tree.
  static const std::vector<ov::Json>& as_array(const ov::Json& v, const std::string& where) {
    if (!v.is_array()) fail("expected an array", where);
    return v.items();
  }

 private:
  struct Slot {
    std::string_view name;
    const ov::Json* value;
  };
  std::string where_;
  std::vector<Slot> slots_;
};

// --- Catalogue ----------------------------------------------------------------

IndexCap read_index_cap(const ov::Json& v, const std::string& where) {
  // The size is checked before the items are indexed, because the three strings are told apart by
  // position alone.
  if (!v.is_array() || v.items().size() != 3) fail("expected an array of three strings", where);
  const auto& items = v.items();
  IndexCap cap;
  cap.id = Record::as_string(items[0], item_path(where, 0));
  cap.name = Record::as_string(items[1], item_path(where, 1));
  cap.kind = Record::as_string(items[2], item_path(where, 2));
  return cap;
}

IndexTopic read_index_topic(const ov::Json& v, const std::string& where) {
  Record r(v, where, {"name", "caps"});
  IndexTopic topic;
  topic.name = r.string("name");
  const auto& caps = Record::as_array(r.required("caps"), r.path("caps"));
  for (std::size_t i = 0; i < caps.size(); ++i) {
    topic.caps.push_back(read_index_cap(caps[i], item_path(r.path("caps"), i)));
  }
  return topic;
}

IndexModel read_index_model(const ov::Json& v, const std::string& where) {
  Record r(v, where, {"id", "display", "field", "summary", "version", "topics"});
  IndexModel m;
  m.id = r.string("id");
  m.display = r.string("display");
  m.field = r.string("field");
  m.summary = r.string("summary");
  m.version = r.string("version");
  const auto& topics = Record::as_array(r.required("topics"), r.path("topics"));
  for (std::size_t i = 0; i < topics.size(); ++i) {
    m.topics.push_back(read_index_topic(topics[i], item_path(r.path("topics"), i)));
  }
  return m;
}

// --- Model description ------------------------------------------------------

EqPiece read_eq_piece(const ov::Json& v, const std::string& where) {
  if (!v.is_array() || v.items().size() != 2) fail("expected a [text, style] pair", where);
  EqPiece piece;
  piece.text = Record::as_string(v.items()[0], item_path(where, 0));
  const ov::Json& style = v.items()[1];
  const std::optional<std::int64_t> n = style.is_number() ? style.to_int64() : std::nullopt;
  // The range check comes before the narrowing cast: 255 is kept, whereas 256 would wrap to 0 in
  // eight bits and pass for another style.
  if (!n || *n < 0 || *n > 255) fail("expected a style from 0 to 255", item_path(where, 1));
  piece.style = static_cast<std::uint8_t>(*n);
  return piece;
}

Output read_output(const ov::Json& v, const std::string& where) {
  Record r(v, where, {"symbol", "meaning", "unit"});
  return Output{r.string_or_empty("symbol"), r.string_or_empty("meaning"), r.string_or_empty("unit")};
}

// Only "name" is required. The other fields keep their empty defaults when absent, but one that is
// present with the wrong type fails the whole description.
CapData read_cap(const ov::Json& v, const std::string& where) {
  Record r(v, where,
           {"name", "kind", "purpose", "eq", "math", "conditions", "cond_math", "outputs", "question",
            "target", "example"});
  CapData cap;
  cap.name = r.string("name");
  cap.kind = r.string_or_empty("kind");
  cap.purpose = r.string_or_empty("purpose");
  if (const ov::Json* eq = r.get("eq")) {
    const auto& items = Record::as_array(*eq, r.path("eq"));
    for (std::size_t i = 0; i < items.size(); ++i) {
      cap.eq.push_back(read_eq_piece(items[i], item_path(r.path("eq"), i)));
    }
  }
  // Null is treated like a missing field here, so cap.math has a value only when there is a tree
  // to use.
  if (const ov::Json* math = r.get("math"); math != nullptr && !math->is_null()) cap.math = *math;
  if (const ov::Json* conditions = r.get("conditions")) {
    cap.conditions = Record::as_array(*conditions, r.path("conditions"));
  }
  if (const ov::Json* cond_math = r.get("cond_math")) {
    for (const ov::Json& tree : Record::as_array(*cond_math, r.path("cond_math"))) {
      // A null tree is stored as an empty entry instead of being skipped. Skipping it would shift
      // later trees onto the wrong conditions: for [null, t], t must stay at index 1.
      cap.cond_math.push_back(tree.is_null() ? std::nullopt : std::optional<ov::Json>(tree));
    }
  }
  if (const ov::Json* outputs = r.get("outputs")) {
    const auto& items = Record::as_array(*outputs, r.path("outputs"));
    for (std::size_t i = 0; i < items.size(); ++i) {
      cap.outputs.push_back(read_output(items[i], item_path(r.path("outputs"), i)));
    }
  }
  cap.question = r.string_or_empty("question");
  cap.target = r.string_or_null("target");
  if (const ov::Json* example = r.get("example")) {
    if (!example->is_object()) fail("expected an object", r.path("example"));
    // The members are walked directly, since their names are input symbols and not fixed fields.
    // Should a symbol come up again, the later pair replaces the earlier one without an error.
    for (const auto& [symbol, pair] : example->members()) {
      const std::string at = member_path(r.path("example"), symbol);
      if (!pair.is_array() || pair.items().size() != 2) fail("expected a [value, unit] pair", at);
      cap.example[symbol] = {Record::as_string(pair.items()[0], item_path(at, 0)),
                             Record::as_string(pair.items()[1], item_path(at, 1))};
    }
  }
  return cap;
}

Explain read_explain(const ov::Json& v, const std::string& where) {
  Record r(v, where, {"standard", "short"});
  return Explain{r.string_or_null("standard"), r.string_or_null("short")};
}

ModelDescription read_description(const ov::Json& v) {
  Record r(v, "", {"id", "dist", "display", "version", "caps", "explain"});
  ModelDescription d;
  d.id = r.string("id");
  d.dist = r.string_or_empty("dist");
  d.display = r.string("display");
  d.version = r.string_or_empty("version");
  const ov::Json& caps = r.required("caps");
  if (!caps.is_object()) fail("expected an object", "caps");
  for (const auto& [key, cap] : caps.members()) {
    // Capability keys are data as well, so they bypass Record's duplicate check and a later entry
    // for the same key wins.
    d.caps.insert_or_assign(key, read_cap(cap, member_path("caps", key)));
  }
  if (const ov::Json* explain = r.get("explain")) {
    if (!explain->is_object()) fail("expected an object", "explain");
    for (const auto& [key, entry] : explain->members()) {
      d.explain.insert_or_assign(key, read_explain(entry, member_path("explain", key)));
    }
  }
  return d;
}

// The built-in catalogue as the document read_index takes, a JSON array. The
// build merges the catalogue's files like every built-in document, as JSON
// objects, so the entries arrive as the one member "models".
std::string builtin_catalogue_text() {
  const std::string_view text = ov::data::file("catalogue.json");
  const ov::JsonParse parsed = ov::parse_json(text);
  // Unwraps only an object whose single member is "models". Any other shape is returned as it
  // stands, which leaves read_index to accept a bare array or report the fault.
  if (parsed.ok() && parsed.value->is_object() && parsed.value->members().size() == 1) {
    if (const ov::Json* entries = parsed.value->find("models")) return entries->dump();
  }
  return std::string(text);
}

std::string parse_error_text(const ov::JsonError& e) {
  return e.description + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
}

}  // namespace

// The result points into the caps map, so it is valid while this description lives and its map is
// not changed. The key is copied to a string because the map is searched by its own key type.
const CapData* ModelDescription::cap(std::string_view key) const {
  const auto it = caps.find(std::string(key));
  return it == caps.end() ? nullptr : &it->second;
}

const Explain* ModelDescription::explanation(std::string_view key) const {
  const auto it = explain.find(std::string(key));
  return it == explain.end() ? nullptr : &it->second;
}

std::span<const ModelEntry> models() {
  // Static storage keeps the returned span valid after the call.
  static const std::array<ModelEntry, 1> table = {
      ModelEntry{kModelId, ov::data::file("description.json")},
  };
  return table;
}

std::optional<std::size_t> model_position(std::string_view id) {
  const auto all = models();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].id == id) return i;
  }
  return std::nullopt;
}

std::vector<IndexModel> read_index(std::string_view catalogue_text) {
  std::vector<IndexModel> kept;
  try {
    const ov::JsonParse parsed = ov::parse_json(catalogue_text);
    if (!parsed.ok()) throw ReadError{parse_error_text(parsed.error)};
    // Takes the root with an empty path, so entry paths begin with the index, such as
    // [3].topics[1].
    const auto& entries = Record::as_array(*parsed.value, "");
    std::vector<IndexModel> all;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      all.push_back(read_index_model(entries[i], item_path("", i)));
    }
    // Filtering waits until all entries have been read, so a malformed entry fails the catalogue
    // even when its model is not carried.
    for (IndexModel& m : all) {
      if (model_position(m.id)) kept.push_back(std::move(m));
    }
  } catch (const ReadError& e) {
    throw DataFault("the bundled index is valid: " + e.message);
  }
  return kept;
}

// A description is taken whole or not at all: a fault in one capability drops the others too. On
// the empty result, cap() gives null for every key, and forms then come up without example values.
ModelDescription read_model(std::string_view description_text) {
  try {
    const ov::JsonParse parsed = ov::parse_json(description_text);
    if (parsed.ok()) return read_description(*parsed.value);
  } catch (const ReadError&) {
  }
  return ModelDescription{};
}

const std::vector<IndexModel>& model_index() {
  // Built once and never freed: detached threads may read it until the
  // process ends. A failed reading leaves it unbuilt for the next caller.
  static const std::vector<IndexModel>* index =
      new std::vector<IndexModel>(read_index(builtin_catalogue_text()));
  return *index;
}

// The index must be below models().size(); it is not checked here. An unreadable description is
// cached as the empty one and is not read again, unlike model_index, which retries after a
// failure.
const ModelDescription& model_description(std::size_t i) {
  struct Cell {
    std::once_flag once;
    const ModelDescription* description = nullptr;
  };
  // Sized once and never resized, as a once_flag can be neither copied nor moved. Each cell has
  // its own flag, so reading one model does not hold up callers of another.
  static std::vector<Cell>* cells = new std::vector<Cell>(models().size());
  Cell& cell = (*cells)[i];
  std::call_once(cell.once, [&] { cell.description = new ModelDescription(read_model(models()[i].description)); });
  return *cell.description;
}

const IndexModel* index_entry(std::string_view model_id) {
  for (const IndexModel& m : model_index()) {
    if (m.id == model_id) return &m;
  }
  return nullptr;
}

// The returned view refers to the topic name inside the cached index, which is never freed, so
// callers may keep it.
std::optional<std::string_view> topic_of(std::string_view model_id, std::string_view key) {
  const IndexModel* m = index_entry(model_id);
  if (m == nullptr) return std::nullopt;
  for (const IndexTopic& t : m->topics) {
    for (const IndexCap& c : t.caps) {
      if (c.id == key) return std::string_view(t.name);
    }
  }
  return std::nullopt;
}

// Reads the catalogue on first use, so a DataFault from model_index can come out of this call.
std::string window_title() {
  const IndexModel* m = index_entry(kModelId);
  return m == nullptr ? std::string("Tamsel") : "Tamsel " + m->display;
}

std::string app_id() {
  std::string id = "tamsel-";
  // Underscores become hyphens, so an id "a_b" would give "tamsel-a-b"; "brellan" passes through
  // unchanged.
  for (char c : kModelId) id += c == '_' ? '-' : c;
  return id;
}

}  // namespace tamsel
