/*
 * Follows a calculation from the form to the result: the form becomes request text and a typed
 * copy of its inputs, the engine answers in JSON, and the answer is read into rows, a heading,
 * assumptions and an explanation. Hand-made forms and responses test the building and reading
 * steps without solving anything; later tests fill in forms of the built-in model and run the
 * whole path, including the figures. Each run_capability call happens inside on_worker_thread,
 * since the engine keeps its last solved answer per thread. The figure list reader is tested last,
 * on a small SVG of one colour.
 */
#include "desktop/model/compute.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brellan/model.h"
#include "desktop/app/jobs.h"
#include "desktop/model/form.h"
#include "desktop/views/answer_view.h"
#include "engine/core/last_solved.h"
#include "engine/core/solve_json.h"

namespace tamsel {
namespace {

// Runs body on a thread of its own with the stack a compute thread has, and
// waits for it: every thread has its own engine state.
void on_worker_thread(std::function<void()> body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // Has to come before pthread_create, which reads the attributes once; a change to attr
  // afterwards would not reach the running thread.
  pthread_attr_setstacksize(&attr, kJobStackBytes);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // the body has to travel through arg.
  auto run = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  // Passing the address of the local body is sound because the join below keeps this frame alive
  // until the thread has ended. An ASSERT that fails here leaves this helper only, and the calling
  // test goes on.
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// The defaults give a number whose kind has a unit, so the unit box counts. A test that wants a
// dimensionless input passes "1" or "" as kind_unit.
FormRow row(std::string symbol, std::string value, std::string unit, std::string kind_unit = "eV",
            std::string type = "number") {
  FormRow r;
  r.symbol = std::move(symbol);
  // Reads r.symbol because the parameter has already been moved from. The fixed prefix shows in
  // the response tests whether a meaning came from the form's row or from the model's description.
  r.meaning = "meaning of " + r.symbol;
  r.kind_unit = std::move(kind_unit);
  r.type = std::move(type);
  r.value = std::move(value);
  r.unit = std::move(unit);
  return r;
}

// The key is not looked up here, so tests of request building can use a made-up one such as "k".
// The order of the rows is kept, and the request's inputs follow it.
CapabilityForm form_of(std::string key, std::vector<FormRow> rows, std::optional<std::string> target = {}) {
  CapabilityForm form;
  form.key = std::move(key);
  form.rows = std::move(rows);
  form.target = std::move(target);
  form.model_id = kModelId;
  return form;
}

// --- The request ---------------------------------------------------------------------

TEST(BuildRequest, WritesTheRowsThatAreSent) {
  struct Case {
    const char* what;
    CapabilityForm form;
    std::string_view text;
  };
  // An input is left out altogether, not sent as an empty string, when its value is blank after
  // trimming or its symbol is the target. A no-break space (U+00A0) counts as blank too. A kind
  // unit of "1" or "" makes the unit box irrelevant: "0.5" with "m" in the box is sent as "0.5".
  const Case cases[] = {
      {"mass in grams", form_of("rest_energy", {row("m", "1", "g", "kg")}),
       R"({"key":"rest_energy","inputs":{"m":"1 g"},"target":null})"},
      {"trimmed value and unit", form_of("k", {row("E", " 12 ", " eV ")}),
       R"({"key":"k","inputs":{"E":"12 eV"},"target":null})"},
      {"empty unit", form_of("k", {row("E", "12", "  ")}), R"({"key":"k","inputs":{"E":"12"},"target":null})"},
      {"dimensionless kinds send the value alone",
       form_of("k", {row("r", "0.5", "m", "1"), row("n", "3", "kg", "")}),
       R"({"key":"k","inputs":{"r":"0.5","n":"3"},"target":null})"},
      {"the target's row is left out", form_of("k", {row("a", "1", ""), row("c", "9", "")}, "c"),
       R"({"key":"k","inputs":{"a":"1"},"target":"c"})"},
      {"blank values are not sent", form_of("k", {row("a", "", "eV"), row("b", "\u00a0 \t", "eV")}),
       R"({"key":"k","inputs":{},"target":null})"},
      {"a repeated symbol keeps its place and takes the later value",
       form_of("k", {row("a", "1", ""), row("b", "2", ""), row("a", "3", "")}),
       R"({"key":"k","inputs":{"a":"3","b":"2"},"target":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build_request(c.form).text, c.text) << c.what;
  }
}

TEST(BuildRequest, KeepsATypedCopyOfTheInputsForTheExplanation) {
  // Unlike the request text, this copy holds numbers and booleans as such, with the unit apart: "
  // 12 " and " eV " become 12 and "eV", and "True" becomes true. The dimensionless r gets an empty
  // unit despite the "m" in its box, and T is absent because it is the target, although it has a
  // value.
  const RequestParts parts = build_request(form_of(
      "k", {row("E", " 12 ", " eV "), row("r", "0.5", "m", "1"), row("flag", "True", "", "", "boolean"),
            row("T", "5", "K")},
      "T"));
  EXPECT_EQ(parts.explanation_inputs.dump(),
            R"({"E":{"value":12,"unit":"eV"},"r":{"value":0.5,"unit":""},"flag":{"value":true,"unit":""}})");
}

TEST(PreviousInputs, NameWhatTheResultWasComputedFromWhereTheFormDiffers) {
  const CapabilityForm computed =
      form_of("k", {row("v", "0.6", "c", "m/s"), row("f", "1e14", "Hz", "Hz"), row("x", "", "m", "m")});
  struct Case {
    const char* what;
    CapabilityForm now;
    std::vector<std::string> previous;
  };
  // Forms are compared by what they would send, not by their raw fields: " 0.6 c " with m/s in the
  // box equals "0.6" with c in the box, and two blank values are equal whatever their units. Each
  // line gives the input the result was computed from, not the present one, so v changed to 0.9 is
  // listed as "v = 0.6 c" and x, filled in since, as "x empty". A form with another key gives an
  // empty list.
  const Case cases[] = {
      {"the same form", computed, {}},
      {"the same request: blanks and a unit written with the value",
       form_of("k", {row("v", " 0.6 c ", "m/s", "m/s"), row("f", "1e14", " Hz", "Hz"), row("x", " ", "km", "m")}),
       {}},
      {"a value and a unit changed, an input filled",
       form_of("k", {row("v", "0.9", "c", "m/s"), row("f", "1e14", "kHz", "Hz"), row("x", "2", "m", "m")}),
       {"v = 0.6 c", "f = 1e14 Hz", "x empty"}},
      {"another capability's form", form_of("other", {row("v", "0.9", "c", "m/s")}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(previous_inputs(computed, c.now), c.previous) << c.what;
  // Another target: the one it found comes first; its own row is not an input.
  const CapabilityForm found = form_of("k", {row("v", "0.6", "c", "m/s"), row("x", "1", "m", "m")}, "x");
  // The result was found for x and the form now asks for v. v is listed because it was an input
  // then and is not sent now; x appears as the old target only, even though its row has the value
  // 1 in both forms.
  EXPECT_EQ(previous_inputs(found, form_of("k", {row("v", "0.6", "c", "m/s"), row("x", "1", "m", "m")}, "v")),
            (std::vector<std::string>{"find x", "v = 0.6 c"}));
}

TEST(ExplanationValue, TypesTheValueText) {
  struct Case {
    std::string_view type, text, json;
  };
  // The type decides first: a choice such as "01" stays a string and keeps its zero, and only a
  // boolean turns "TRUE" into true. Whole numbers lose a plus sign and leading zeros but keep all
  // their digits, so the thirty-digit one, too long for 64 bits, comes out unchanged. A point or
  // an exponent gives a floating-point number, "1e3" becoming 1000.0. Text that is not a number
  // from end to end, or that exceeds the range of a double, as "1e999" does, stays a string.
  const Case cases[] = {
      {"boolean", "TRUE", "true"},   {"boolean", "fAlse", "false"}, {"text", "TRUE", R"("TRUE")"},
      {"boolean", "yes", R"("yes")"}, {"number", "0042", "42"},     {"number", "-0", "-0"},
      {"number", "+7", "7"},          {"number", "000", "0"},       {"number", "-007", "-7"},
      {"integer", "123456789012345678901234567890", "123456789012345678901234567890"},
      {"number", "1e3", "1000.0"},    {"number", ".5", "0.5"},      {"number", "-2.50", "-2.5"},
      {"number", "1.5.2", R"("1.5.2")"}, {"number", "3 + 4", R"("3 + 4")"}, {"number", "-", R"("-")"},
      {"number", "1e999", R"("1e999")"}, {"number", "e5", R"("e5")"}, {"number", "2 eV", R"("2 eV")"},
      {"vector", "[1, 2]", R"("[1, 2]")"}, {"choice", "01", R"("01")"}, {"choice", "00", R"("00")"},
      {"choice", "+i", R"("+i")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(explanation_value(c.type, c.text).dump(), c.json) << c.type << " " << c.text;
  }
  // The dump compares text; this makes sure that the value behind it is a number and not a string.
  EXPECT_EQ(explanation_value("number", "1e3").to_double(), 1000.0);
}

// --- The engine's JSON entry ---------------------------------------------------------------

TEST(SolveRequest, TextThatIsNotJsonGivesOutcomeAndMessageOnly) {
  const ov::Package& package = brellan::get_model().package;
  const ov::JsonParse parsed = ov::parse_json(ov::solve_json(package, "{not json"));
  ASSERT_TRUE(parsed.ok());
  // The members are checked by position, so their order counts as well as their names. The count
  // is asserted first because the lines below index into the list.
  const auto& members = parsed.value->members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].first, "outcome");
  EXPECT_EQ(members[0].second.as_string(), "UNRECOGNIZED_FORMAT");
  EXPECT_EQ(members[1].first, "message");
}

TEST(RunCapability, AnUnsolvedRequestEmptiesTheThreadsLastSolved) {
  on_worker_thread([] {
    const ov::Package& package = brellan::get_model().package;
    // This run has to succeed first. Without it the final check could pass on a thread that had
    // never solved anything, and would not show that the second run empties the record.
    const ComputeRun solved = run_capability(package, nullptr, form_of("rest_energy", {row("m", "1", "g", "kg")}));
    ASSERT_TRUE(solved.result.solved);
    ASSERT_TRUE(ov::last_solved().has_value());
    const ComputeRun empty = run_capability(package, nullptr, form_of("rest_energy", {row("m", "", "g", "kg")}));
    EXPECT_EQ(empty.request, R"({"key":"rest_energy","inputs":{},"target":null})");
    EXPECT_EQ(empty.result.outcome, "NEEDS_INPUT");
    EXPECT_NE(empty.result.message.find('m'), std::string::npos) << empty.result.message;
    EXPECT_TRUE(empty.result.rows.empty());
    EXPECT_GE(empty.result.elapsed_ms, 0.0);
    EXPECT_FALSE(ov::last_solved().has_value());
  });
}

// --- Reading the response ------------------------------------------------------------------

constexpr std::string_view kOutputsDescription = R"json({
  "id": "brellan", "display": "Fixture",
  "caps": {
    "cap": {"name": "Cap", "outputs": [{"symbol": "E", "meaning": "energy out", "unit": "J"},
                                       {"symbol": "x", "meaning": "described x", "unit": ""},
                                       {"symbol": "r", "meaning": "a ratio", "unit": ""}]}
  },
  "explain": {
    "cap": {"standard": "", "short": "Short: {out:E} from {in:x}."},
    "long": {"standard": "Needs {out:missing}.", "short": "Fallback {val:r}{unit:E}."}
  }
})json";

// Here text is the shortened form for display and full_text keeps the digits of the response: a
// value written 2.50 gives "2.5" and "2.50".
struct ExpectedRow {
  std::string symbol, meaning, text, full_text, unit;
};

// The ASSERT leaves this helper when the counts differ, so the loop cannot index past the shorter
// list. The calling test still continues after it.
void expect_rows(const ComputeResult& result, const std::vector<ExpectedRow>& rows) {
  ASSERT_EQ(result.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.rows[i].symbol, rows[i].symbol);
    EXPECT_EQ(result.rows[i].meaning, rows[i].meaning);
    EXPECT_EQ(result.rows[i].text, rows[i].text);
    EXPECT_EQ(result.rows[i].full_text, rows[i].full_text);
    EXPECT_EQ(result.rows[i].unit, rows[i].unit);
  }
}

TEST(ReadResponse, RowsFromValuesOrValue) {
  const ModelDescription description = read_model(kOutputsDescription);
  const CapabilityForm form = form_of("cap", {row("x", "2", "", "1")});
  const ov::Json inputs = build_request(form).explanation_inputs;
  struct Case {
    const char* what;
    std::string_view response;
    std::optional<std::string> target;
    std::vector<ExpectedRow> rows;
  };
  // Elements of values that cannot be read, such as 7 or [3], still produce a row showing "none",
  // so rows and elements stay in step. A null inside a named element reads "beyond range" instead.
  // The form's meaning for x wins over the description's "described x", E takes the description's,
  // and s, known to neither, has an empty one. The unit "1" is shown as no unit. Whole numbers are
  // not rounded for display: 12345678 keeps its eight digits.
  const Case cases[] = {
      {"one row per element of values",
       R"({"outcome":"SOLVED","message":"","value":1,"unit":"J","values":[["E",2.50,"J"],7,["x",true,"1"],)"
       R"(["r",null,"1"],["s","text",""],["v",[1,2],"m"],[3]]})",
       {},
       {{"E", "energy out", "2.5", "2.50", "J"},
        {"", "", "none", "null", ""},
        {"x", "meaning of x", "true", "true", ""},
        {"r", "a ratio", "beyond range", "beyond range", ""},
        {"s", "", "text", "text", ""},
        {"v", "", "[1, 2]", "[1,2]", "m"},
        {"", "", "none", "null", ""}}},
      {"value named by the response's target",
       R"({"outcome":"SOLVED","message":"","value":2.5,"unit":"J","target":"E"})", "q",
       {{"E", "energy out", "2.5", "2.5", "J"}}},
      {"value named by the request's target", R"({"outcome":"SOLVED","message":"","value":false,"unit":null})",
       "q", {{"q", "", "false", "false", ""}}},
      {"value without any target", R"({"outcome":"SOLVED","message":"","value":12345678,"unit":"1"})", {},
       {{"value", "", "12345678", "12345678", ""}}},
      {"empty values fall back to value", R"({"outcome":"SOLVED","message":"","value":3,"unit":"m","values":[]})",
       {}, {{"value", "", "3", "3", "m"}}},
      {"a null value gives no rows", R"({"outcome":"SOLVED","message":"","value":null,"unit":null})", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapabilityForm targeted = form;
    // The request's target names a single value when the response brings no target of its own: "q"
    // gives way to the response's "E" in one case and names the row in the next. With neither, the
    // symbol is "value".
    targeted.target = c.target;
    const ComputeResult result = read_response(c.response, 1.5, &description, targeted, inputs);
    EXPECT_TRUE(result.solved);
    EXPECT_EQ(result.elapsed_ms, 1.5);
    expect_rows(result, c.rows);
  }
}

TEST(ReadResponse, HeadingAssumptionsAndOutcomes) {
  const CapabilityForm form = form_of("cap", {});
  const ov::Json no_inputs = ov::Json::object({});
  struct Case {
    std::string_view response;
    std::string outcome, message, heading;
    std::vector<std::string> assumptions;
    bool solved;
  };
  // Name and equation are joined with ": ", once only if they are equal, and a missing name still
  // leaves the separator, as in ": y = x". Entries of assumptions that are not strings are
  // dropped. An unsolved response loses its rows, heading and assumptions even when it carries
  // them, as the NEEDS_INPUT case does. Text without an outcome, or that is not JSON at all,
  // counts as INTERNAL_ERROR, with its message kept if there is one.
  const Case cases[] = {
      {R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"assumptions":["m > 0",3,"c exact"],)"
       R"("name":"Rest energy","equation":"E = m c^2"})",
       "SOLVED", "", "Rest energy: E = m c^2", {"m > 0", "c exact"}, true},
      {R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"name":"Same","equation":"Same"})", "SOLVED",
       "", "Same", {}, true},
      {R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"equation":"y = x"})", "SOLVED", "",
       ": y = x", {}, true},
      {R"({"outcome":"NEEDS_INPUT","message":"Give m.","value":null,"unit":null,"values":[["E",1,"J"]],)"
       R"("assumptions":["a"],"name":"N"})",
       "NEEDS_INPUT", "Give m.", "", {}, false},
      {R"({"message":"no outcome"})", "INTERNAL_ERROR", "no outcome", "", {}, false},
      {"", "INTERNAL_ERROR", "", "", {}, false},
      {"not json", "INTERNAL_ERROR", "", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response);
    // Without a description there are no templates to fill, which is why even the solved cases are
    // expected to have no explanation.
    const ComputeResult result = read_response(c.response, 4.0, nullptr, form, no_inputs);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.heading, c.heading);
    EXPECT_EQ(result.assumptions, c.assumptions);
    EXPECT_EQ(result.solved, c.solved);
    EXPECT_EQ(result.elapsed_ms, 4.0);
    if (!c.solved) {
      EXPECT_TRUE(result.rows.empty());
    }
    EXPECT_FALSE(result.explanation.has_value());
  }
}

TEST(ReadResponse, TheFirstTemplateThatFillsExplains) {
  const ModelDescription description = read_model(kOutputsDescription);
  const CapabilityForm form = form_of("cap", {row("x", "2", "", "1")});
  const ov::Json inputs = build_request(form).explanation_inputs;
  constexpr std::string_view kSolved =
      R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["E",2.5,"J"],["r",0.25,"1"]]})";

  // {out:E} fills in the value with its unit, "2.5 J", while {in:x} gives a bare "2" because the
  // typed inputs hold an empty unit for x.
  EXPECT_EQ(read_response(kSolved, 0, &description, form, inputs).explanation, "Short: 2.5 J from 2.")
      << "an empty standard template falls back to the short one";
  // The standard template of "long" names an output that the response lacks, so it is given up as
  // a whole and not shown half filled. In the short one {val:r} gives the number alone and
  // {unit:E} the unit alone, hence "0.25J" without a space.
  CapabilityForm long_form = form;
  long_form.key = "long";
  EXPECT_EQ(read_response(kSolved, 0, &description, long_form, inputs).explanation, "Fallback 0.25J.")
      << "a template that does not fill falls back";
  EXPECT_FALSE(read_response(kSolved, 0, nullptr, form, inputs).explanation.has_value())
      << "no description, no explanation";
  CapabilityForm unknown = form;
  unknown.key = "unknown";
  EXPECT_FALSE(read_response(kSolved, 0, &description, unknown, inputs).explanation.has_value());

  const auto parsed = ov::parse_json(kSolved);
  // The unit of r comes from the response and stays "1", though a result row would show it empty.
  // The unit of x comes from the form's typed inputs, where a dimensionless value has "".
  const ov::Json data = explanation_data(inputs, response_outputs(*parsed.value, std::nullopt));
  EXPECT_EQ(data.dump(), R"({"inputs":{"x":{"value":2,"unit":""}},)"
                         R"("outputs":{"E":{"value":2.5,"unit":"J"},"r":{"value":0.25,"unit":"1"}}})")
      << "the data keeps the engine's unit 1";
}

// --- Through the built-in model ----------------------------------------------------------------

TEST(RunCapability, RestEnergyOfOneGram) {
  on_worker_thread([] {
    std::optional<CapabilityForm> form = build_form("rest_energy");
    ASSERT_TRUE(form.has_value());
    // The first row is the mass m, as the request below confirms. at() throws if the form has no
    // rows, where an index would read past the end.
    form->rows.at(0).value = "1";
    form->rows.at(0).unit = "g";
    const ComputeRun run = run_capability(models()[0], *form);
    EXPECT_EQ(run.request, R"({"key":"rest_energy","inputs":{"m":"1 g"},"target":null})");
    const ComputeResult& result = run.result;
    ASSERT_TRUE(result.solved) << result.message;
    // By hand: 0.001 kg times 299792458 squared is about 8.98755e13 J, and dividing by 3.6e6 gives
    // about 24965421.6 kWh. The short texts have six significant digits. The unit of E_kWh is
    // expected to be empty, so its meaning is what tells the reader the unit.
    expect_rows(result, {{"E", "rest energy in J", "8.98755e+13", "89875517873700.0", "J"},
                         {"E_MeV", "rest energy in MeV", "5.60959e+26", "5.6095886038e+26", "MeV"},
                         {"E_kWh", "rest energy in kWh", "2.49654e+07", "24965421.6316", ""}});
    EXPECT_EQ(result.heading, "Rest energy (mass-energy equivalence): E = m c^2 (c = 299792458 m/s exactly)");
    EXPECT_EQ(result.assumptions, std::vector<std::string>{"m > 0"});
    ASSERT_TRUE(result.explanation.has_value());
    EXPECT_GE(result.elapsed_ms, 0.0);

    // The figures are built from the request text that was sent, not from the form, so they belong
    // to the same inputs as the rows above. The last two arguments choose the light theme and a
    // scale of 1, at which each picture measures 520 by 340 pixels.
    const std::vector<Figure> figures = build_figures(models()[0], run.request, false, 1.0f);
    EXPECT_FALSE(figures.empty());
    for (const Figure& f : figures) {
      SCOPED_TRACE(f.slug);
      EXPECT_FALSE(f.svg.empty());
      ASSERT_TRUE(f.image);
      EXPECT_EQ(f.image->width, 520u);
      EXPECT_EQ(f.image->height, 340u);
    }
  });
}

// A list answer's row holds every entry: a well 1000 eV deep and 0.5 nm wide
// holds 26 levels, more than the 200 characters a message quotes of a
// request, and the row shows them all (it cuts only past 1,500 characters).
TEST(RunCapability, AListAnswerShowsEveryEntry) {
  on_worker_thread([] {
    std::optional<CapabilityForm> form = build_form("finite_square_well");
    ASSERT_TRUE(form.has_value());
    // Rows are found by symbol, so the order of the form does not matter here; the remaining rows
    // keep what build_form put in them.
    for (FormRow& r : form->rows) {
      if (r.symbol == "V0") {
        r.value = "1000";
        r.unit = "eV";
      } else if (r.symbol == "a") {
        r.value = "0.5";
        r.unit = "nm";
      }
    }
    const ComputeRun run = run_capability(models()[0], *form);
    ASSERT_TRUE(run.result.solved) << run.result.message;
    const auto levels = std::find_if(run.result.rows.begin(), run.result.rows.end(),
                                     [](const ResultRow& r) { return r.symbol == "energies_eV"; });
    ASSERT_NE(levels, run.result.rows.end());
    // Entries are counted as commas plus one, so 25 commas mean 26 levels. This holds because each
    // entry is a plain number without a comma inside.
    EXPECT_EQ(std::count(levels->text.begin(), levels->text.end(), ',') + 1, 26) << levels->text;
    EXPECT_TRUE(levels->text.starts_with("[1.43249, ") && levels->text.ends_with("]")) << levels->text;
    EXPECT_GT(levels->text.size(), 200u);
    EXPECT_EQ(shown_value_text(levels->text), levels->text);
  });
}

// A value typed with its own unit goes as typed, whatever the unit box
// holds; one case per kind of input the field labels suggest it for.
TEST(RunCapability, AValueTypedWithItsUnitIsSentAsTyped) {
  struct Case {
    const char* key;
    const char* symbol;
    const char* typed;
    const char* unit_box;
  };
  // The box holds a different unit from the typed one in every case, so a request that used or
  // appended the box's unit would not match what was typed.
  const Case cases[] = {{"lorentz_factor", "v", "0.8 c", "m/s"},
                        {"photon_energy", "lam", "500 nm", "m"},
                        {"photoelectric_effect", "W", "2.3 eV", "J"},
                        {"compton_scattering", "theta", "90 deg", "rad"}};
  // Capturing by reference is fine because on_worker_thread joins before it returns, so cases
  // outlives the body.
  on_worker_thread([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      std::optional<CapabilityForm> form = build_form(c.key);
      ASSERT_TRUE(form.has_value());
      // Guards against a form without this symbol: the loop would then change nothing, and the
      // checks below would be about the form's own defaults.
      bool found = false;
      for (FormRow& r : form->rows) {
        if (r.symbol != c.symbol) continue;
        r.value = c.typed;
        r.unit = c.unit_box;
        found = true;
      }
      ASSERT_TRUE(found);
      const RequestParts parts = build_request(*form);
      const ov::JsonParse request = ov::parse_json(parts.text);
      ASSERT_TRUE(request.ok());
      EXPECT_EQ(request.value->find("inputs")->find(c.symbol)->as_string(), c.typed);
      const ov::Json* explained = parts.explanation_inputs.find(c.symbol);
      ASSERT_NE(explained, nullptr);
      // What follows the first space is the expected unit: "500 nm" gives "nm", although the box
      // says "m".
      EXPECT_EQ(explained->find("unit")->as_string(), std::string_view(c.typed).substr(std::string_view(c.typed).find(' ') + 1));
      const ComputeRun run = run_capability(models()[0], *form);
      EXPECT_TRUE(run.result.solved) << run.result.message;
    }
  });
  // A value without a unit of its own takes the unit box's; a number
  // followed by text that is no unit the engine knows is sent as typed too.
  EXPECT_EQ(build_request(form_of("k", {row("v", "0.8", "c", "m/s")})).text,
            R"({"key":"k","inputs":{"v":"0.8 c"},"target":null})");
  EXPECT_EQ(build_request(form_of("k", {row("v", "0.8 c", "m/s", "m/s")})).text,
            R"({"key":"k","inputs":{"v":"0.8 c"},"target":null})");
  EXPECT_EQ(build_request(form_of("k", {row("E", "2 wombats", "eV")})).text,
            R"({"key":"k","inputs":{"E":"2 wombats"},"target":null})");
}

// A refusal quotes the value as the student typed it, with the unit box's
// unit only when the box was used.
TEST(RunCapability, ARefusalQuotesWhatWasTyped) {
  struct Case {
    const char* value;
    const char* unit_box;
    const char* quoted;
  };
  // "5 angstrom" has its own unit, so the box's nm must not show up in the message. "five" does
  // not start with a number, so it does not count as a value with a unit, and the box's unit is
  // appended: "five nm".
  const Case cases[] = {{"5 angstrom", "nm", "a='5 angstrom'"}, {"5", "angstrom", "a='5 angstrom'"},
                        {"five", "nm", "a='five nm'"}};
  on_worker_thread([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      std::optional<CapabilityForm> form = build_form("barrier_transmission");
      ASSERT_TRUE(form.has_value());
      for (FormRow& r : form->rows) {
        if (r.symbol != "a") continue;
        r.value = c.value;
        r.unit = c.unit_box;
      }
      const ComputeRun run = run_capability(models()[0], *form);
      EXPECT_EQ(run.result.outcome, "INVALID_INPUT");
      EXPECT_NE(run.result.message.find(c.quoted), std::string::npos) << run.result.message;
    }
  });
}

TEST(RunCapability, TheShortTemplateExplainsWhenTheStandardOneIsEmpty) {
  on_worker_thread([] {
    // A local copy is edited, and its address goes to run_capability in place of the model's own
    // description. With the standard text emptied, the short template has to supply the
    // explanation.
    ModelDescription description = model_description(0);
    description.explain.at("rest_energy").standard = "";
    // The form is run as build_form fills it. Its mass is that of the electron, 9.10938e-31 kg,
    // which times c squared gives the 8.18711e-14 J in the sentence.
    const std::optional<CapabilityForm> form = build_form("rest_energy");
    ASSERT_TRUE(form.has_value());
    const ComputeRun run = run_capability(brellan::get_model().package, &description, *form);
    ASSERT_TRUE(run.result.solved);
    EXPECT_EQ(run.result.explanation, "The rest energy of mass 9.10938e-31 kg is 8.18711e-14 J.");
  });
}

// --- The figure list ------------------------------------------------------------------------------

constexpr std::string_view kSwatch =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
    R"(<rect x="0" y="0" width="30" height="20" fill="#85828f"/></svg>)";

// append_json_string writes the surrounding quotes as well as the escapes, so none are added
// around svg_json. The escapes are needed because the SVG's attributes contain double quotes,
// which would end the JSON string early.
std::string figure_list(std::string_view svg) {
  std::string svg_json;
  ov::append_json_string(svg_json, svg);
  return R"([{"slug":"swatch","title":"A swatch","svg":)" + svg_json + R"(,"caption":"grey"}])";
}

TEST(FigureList, ReadsEachElementAndDrawsIt) {
  // White space after the list is accepted, while other text after it, as in "[] x" in the next
  // test, makes the whole list unreadable.
  const std::vector<Figure> figures = read_figure_list(figure_list(kSwatch) + " \n", false, 1.0f);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].slug, "swatch");
  EXPECT_EQ(figures[0].title, "A swatch");
  EXPECT_EQ(figures[0].caption, "grey");
  EXPECT_EQ(figures[0].svg, kSwatch);
  ASSERT_TRUE(figures[0].image);

  // Odd elements keep their place instead of being skipped: the number 5 becomes a figure with
  // empty fields, and a title that is not a string reads as empty. Three elements therefore give
  // three figures.
  const std::vector<Figure> odd = read_figure_list(R"([{"slug":"s","title":7}, 5, {"svg":"<svg"}])", false, 1.0f);
  ASSERT_EQ(odd.size(), 3u);
  EXPECT_EQ(odd[0].slug, "s");
  EXPECT_EQ(odd[0].title, "");
  EXPECT_FALSE(odd[0].image) << "an element without svg has no image";
  EXPECT_EQ(odd[1].slug, "");
  EXPECT_EQ(odd[1].svg, "");
  EXPECT_FALSE(odd[1].image);
  EXPECT_EQ(odd[2].svg, "<svg");
  EXPECT_FALSE(odd[2].image) << "an SVG that does not read has no image";
}

TEST(FigureList, ATextThatDoesNotReadGivesNoFigures) {
  // Valid JSON that is not a list, such as an object or null, is treated like broken text: the
  // result is an empty list.
  for (const std::string_view text : {"", "[", "[] x", R"({"slug":"a"})", "null"}) {
    EXPECT_TRUE(read_figure_list(text, false, 1.0f).empty()) << text;
  }
}

TEST(FigureList, ThemeAndScaleChangeThePicture) {
  // The same SVG is drawn twice, so the differences below come from the theme and the scale alone.
  // Scale 2 turns 30 by 20 into 60 by 40 pixels.
  const std::vector<Figure> light = read_figure_list(figure_list(kSwatch), false, 1.0f);
  const std::vector<Figure> dark = read_figure_list(figure_list(kSwatch), true, 2.0f);
  ASSERT_TRUE(light.at(0).image && dark.at(0).image);
  EXPECT_EQ(light[0].image->width, 30u);
  EXPECT_EQ(dark[0].image->width, 60u);
  EXPECT_EQ(dark[0].image->height, 40u);
  // A pixel takes four bytes, in the order red, green, blue, alpha. The rectangle covers the whole
  // picture in one colour, so the first pixel is enough to compare.
  const std::vector<std::uint8_t> light_pixel(light[0].image->pixels.begin(), light[0].image->pixels.begin() + 4);
  const std::vector<std::uint8_t> dark_pixel(dark[0].image->pixels.begin(), dark[0].image->pixels.begin() + 4);
  EXPECT_EQ(light_pixel, (std::vector<std::uint8_t>{0x85, 0x82, 0x8f, 255}));
  // The light theme leaves the SVG's #85828f as written, while the dark one draws it as #b4b1bf;
  // the pixel stays opaque in both.
  EXPECT_EQ(dark_pixel, (std::vector<std::uint8_t>{0xb4, 0xb1, 0xbf, 255}));
}

}  // namespace
}  // namespace tamsel
