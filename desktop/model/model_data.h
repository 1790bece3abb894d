// The model description and the catalogue: two JSON documents built into the
// program, the records they are read into, the table of carried models and
// the process-wide lists that hold what was read.
//
// The catalogue ("catalogue.json", which the program's messages call the
// index) lists models with their display data and topics; only the carried
// models' entries are kept. The model description ("description.json") gives
// every capability its display name, formulas, conditions, outputs, worked
// question and example, and its explanation templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/json.h"

namespace tamsel {

inline constexpr std::string_view kModelId = "brellan";

// --- Catalogue -------------------------------------------------------------

// One capability of a topic: [capability key, display name, kind].
struct IndexCap {
  std::string id;
  std::string name;
  std::string kind;
};

struct IndexTopic {
  std::string name;
  std::vector<IndexCap> caps;
};

struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;
};

// --- Model description -----------------------------------------------------

// One styled piece of a formula line: style 0 baseline, 1 superscript,
// 2 subscript.
struct EqPiece {
  std::string text;
  std::uint8_t style = 0;
};

struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;
};

struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqPiece> eq;
  std::optional<ov::Json> math;  // a math tree; null reads as none
  std::vector<ov::Json> conditions;
  std::vector<std::optional<ov::Json>> cond_math;  // entry i belongs to condition i
  std::vector<Output> outputs;
  std::string question;
  std::optional<std::string> target;
  // Input symbol -> (value text, unit text).
  std::unordered_map<std::string, std::pair<std::string, std::string>> example;
};

// The explanation templates of a capability ("standard" and "short" in the
// document; `short_` because `short` is a keyword).
struct Explain {
  std::optional<std::string> standard;
  std::optional<std::string> short_;
};

struct ModelDescription {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;
  std::unordered_map<std::string, Explain> explain;

  const CapData* cap(std::string_view key) const;
  const Explain* explanation(std::string_view key) const;
};

// --- Carried models --------------------------------------------------------

// One model this build carries. The model's package accessor joins the
// record with the model registry.
struct ModelEntry {
  std::string_view id;
  std::string_view description;  // the description document's JSON text
};

// The table of carried models (one entry, "brellan"); its positions are the
// models' indexes.
std::span<const ModelEntry> models();
// The position in models() of the model with this id.
std::optional<std::size_t> model_position(std::string_view id);

// --- Readers ---------------------------------------------------------------

// A defect in the built-in data: the program stops with this message.
class DataFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a catalogue text and keeps the entries of carried models, in order.
// Every entry is validated; a catalogue that does not read throws DataFault
// with "the bundled index is valid: " and the fault.
std::vector<IndexModel> read_index(std::string_view catalogue_text);

// Reads a model description text; a text that does not read gives the empty
// description, silently.
ModelDescription read_model(std::string_view description_text);

// MODEL_INDEX: the carried models' catalogue entries, read from the built-in
// catalogue on first use (any thread; later calls return the same list).
// Throws DataFault when the built-in catalogue does not read; the next call
// tries again.
const std::vector<IndexModel>& model_index();

// The description of models()[i], read on first use of the cell and kept for
// the life of the process.
const ModelDescription& model_description(std::size_t i);

// Lookups on the catalogue (exact, case-sensitive).
const IndexModel* index_entry(std::string_view model_id);
// The first topic of the model's entry that lists the key; none when the
// model has no entry or no topic lists the key.
std::optional<std::string_view> topic_of(std::string_view model_id, std::string_view key);

// "Tamsel {}" with the display name of the carried model's catalogue entry,
// or "Tamsel" when the catalogue has no entry for it.
std::string window_title();
// "tamsel-brellan".
std::string app_id();

}  // namespace tamsel
