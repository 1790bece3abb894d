// Reads arbitrary bytes as a question twice: on a small package with
// procedures, relations, terms, labels and documented questions, and a
// dispatcher that computes without a model; and on the built-in model's
// package, with its own vocabulary, documented questions and solves. The
// reader must always answer with one of the ask outcome's shapes, as JSON
// text that reads back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "brellan/model.h"
#include "engine/ask/question.h"
#include "engine/base/json.h"
#include "engine/core/native.h"
#include "engine/core/pack.h"
#include "fuzz/fixture.h"

namespace {

// A small package in which dim lists read as the exponents of mass, length and time, with trailing
// zeros left out: energy is 1, 2, -2, so J = kg m^2/s^2, and ratio has an empty list. The phrases
// in labels and terms are there for a question to hit; "from rest", for example, stands for an
// initial speed of 0 m/s, the kind and role that u has in the relation. The two native procedures
// are answered by dispatch below, so a key added here also needs a result there.
constexpr std::string_view kPackage = R"json({
  "distribution": "fuzz", "model": "fuzz", "version": "1",
  "kinds": {
    "mass": {"unit": "kg", "dim": ["1"]},
    "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]},
    "length": {"unit": "m", "dim": ["0", "1"]},
    "time": {"unit": "s", "dim": ["0", "0", "1"]},
    "energy": {"unit": "J", "dim": ["1", "2", "-2"]},
    "ratio": {"unit": "1", "dim": []}},
  "labels": {"how fast": ["speed", "plain"], "final speed": ["speed", "final"], "how far": ["length", "plain"]},
  "terms": {
    "context": [{"phrase": "on the moon", "tag": "non_earth"}],
    "implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "value": 0, "unit": "m/s"}],
    "kind_tags": {"speed": "moving"},
    "refine": ["climb", "climbs"], "role_default_tags": ["moving"], "sign": ["decelerat"], "unsupported": ["drag"]},
  "relations": [
    {"key": "fall", "name": "Free fall", "order": ["v", "u", "h", "t"], "requires": ["non_earth"], "excludes": ["x"],
     "symbols": {"v": {"kind": "speed", "role": "final", "desc": "final speed"},
                 "u": {"kind": "speed", "role": "initial", "desc": "initial speed"},
                 "h": {"kind": "length", "desc": "drop height"},
                 "t": {"kind": "time", "desc": "fall time", "default": {"value": 1, "unit": "s", "unless": ["moving"]}}},
     "forms": {}, "residual_terms": [], "residual_bounded": []}],
  "procedures": [
    {"key": "kinetic", "name": "Kinetic energy", "primary": "K", "native": true,
     "inputs": [{"symbol": "m", "kind": "mass", "meaning": "the mass of the body"},
                {"symbol": "v", "kind": "speed", "meaning": "the speed of the body"},
                {"symbol": "mode", "kind": "number", "type": "choice", "choices": ["slow", "fast"], "required": false},
                {"symbol": "r", "kind": "number", "type": "vector", "meaning": "the position", "required": false}],
     "outputs": [{"symbol": "K", "kind": "energy", "meaning": "the kinetic energy"}]},
    {"key": "travel", "name": "Distance travelled", "primary": "d", "native": true,
     "inputs": [{"symbol": "v", "kind": "speed", "meaning": "the speed"},
                {"symbol": "t", "kind": "time", "meaning": "the travel time"}],
     "outputs": [{"symbol": "d", "kind": "length", "meaning": "the distance travelled"}]}],
  "forms": [
    {"q": "Kinetic energy: m = 2 kg, v = 3 m/s", "outcome": "SOLVED", "key": "kinetic",
     "inputs": {"m": "2 kg", "v": "3 m/s"},
     "checks": [{"q": "Kinetic energy: m = 5 kg, v = 3 m/s", "inputs": {"m": "5 kg", "v": "3 m/s"}}]},
    {"q": "Kinetic energy: m = -1 kg, v = 3 m/s", "outcome": "INVALID_INPUT"},
    {"q": "Distance travelled: v = 3 m/s, t = 2 s", "outcome": "SOLVED", "key": "travel",
     "inputs": {"v": "3 m/s", "t": "2 s"}}]
})json";

// Stands in for real computation and ignores the arguments, so the result depends on the key
// alone. One key is refused and any other is computed, which gives the reader both kinds of native
// result.
ov::NativeOutcome dispatch(std::string_view key, const ov::ArgMap& /*args*/) {
  if (key == "travel") return ov::NativeOutcome::refused("the time must be positive");
  // 9 is the kinetic energy of the first documented question: 0.5 * 2 kg * (3 m/s)^2 = 9 J. Other
  // masses and speeds get the same number.
  return ov::NativeOutcome::computed({{"K", ov::Json::number(9.0)}}, 0.0);
}

const ov::Package& package() {
  // Built on the first call and kept for the whole process, so later inputs don't pay for reading
  // the JSON again.
  static const ov::Package p = fuzzing::read_fixture_package(kPackage, &dispatch);
  return p;
}

using Keys = std::vector<std::string>;

// The key orders an outcome may have.
bool has_a_shape(const Keys& keys) {
  const Keys record = {"outcome", "capability", "inputs", "target", "message"};
  const Keys reading = {"capability", "name", "kind", "inputs", "target", "request", "reading"};
  std::vector<Keys> shapes = {record};
  // With the bare record these tails make four shapes. Here alternatives comes before reading.
  for (const Keys& tail : std::vector<Keys>{{"reading"}, {"alternatives", "reading"}, {"alternatives"}}) {
    Keys k = record;
    k.insert(k.end(), tail.begin(), tail.end());
    shapes.push_back(k);
  }
  for (const bool alternatives : {false, true}) {
    Keys head = reading;
    // In this group alternatives follows reading, the reverse of the record shapes, and still
    // precedes the outcome. The longest shape has 7 + 1 + 3 = 11 keys.
    if (alternatives) head.push_back("alternatives");
    for (const Keys& tail :
         std::vector<Keys>{{"outcome", "message", "answer"}, {"outcome", "needs", "message"}, {"outcome", "message"}}) {
      Keys k = head;
      k.insert(k.end(), tail.begin(), tail.end());
      shapes.push_back(k);
    }
  }
  // Vectors compare element by element, so a missing, extra, repeated or swapped key fails the
  // match.
  return std::find(shapes.begin(), shapes.end(), keys) != shapes.end();
}

// Reads the question on the package; aborts unless the outcome has a shape.
void check_reading(const ov::Package& package, std::string_view question) {
  const ov::Json out = ov::ask::read_question(package, question);
  if (!out.is_object()) std::abort();
  Keys keys;
  // Keys are taken in the order the object holds them, since the shape test depends on order.
  for (const auto& m : out.members()) keys.push_back(m.first);
  if (!has_a_shape(keys)) std::abort();
  // The shape test proves only that the key is present; its value is checked here.
  if (!fuzzing::is_outcome_code(out.find("outcome"))) std::abort();
  const ov::Json* message = out.find("message");
  // The inputs lookup is dereferenced without a null test because each accepted shape contains
  // that key. This check must therefore stay after has_a_shape.
  if (message == nullptr || !message->is_string() || !out.find("inputs")->is_object()) std::abort();
  const ov::JsonParse back = ov::parse_json(out.dump());
  // The value read back must equal the original, so text that parses but changes a value also
  // aborts.
  if (!back.ok() || !(*back.value == out)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ov::Package& model = brellan::get_model().package;
  // The view takes its length from size, as the bytes may contain zeros and have no terminator.
  const std::string_view question(reinterpret_cast<const char*>(data), size);
  check_reading(package(), question);
  check_reading(model, question);
  // A failure is reported by aborting, so reaching this line means both packages passed.
  return 0;
}
