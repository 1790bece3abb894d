/*
 * Drives the asking of questions without a visible window: a question enters through app.ask_text
 * and submit_ask, through the Ask field itself, or through the third argument of create at
 * start-up. The tests then check three things: the state of the App, the text of a drawn frame,
 * and ImGui's own data such as vertices and hovered ids. Under the Asking fixture the reader is a
 * fake that answers from kOutcomes and kHits, while the last fixture leaves the built-in one in
 * place. A started computation raises app.job_ticket, and settle has to run before its result is
 * looked at.
 */
#include "desktop/views/ask_view.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/app/actions.h"
#include "desktop/look/visuals.h"
#include "desktop/model/ask_glue.h"
#include "desktop/model/form.h"
#include "desktop/model/search_glue.h"
#include "desktop/views/top_bar.h"
#include "engine/base/json.h"
#include "engine/core/pack.h"
#include "tests/desktop/ask_notices.h"
#include "tests/desktop/page_fixture.h"

namespace tamsel {
namespace {

// Throws instead of using a gtest check because the callers need a value back. A mistake in one of
// the JSON literals then stops the test with the parser's own description.
ov::Json fixture_json(std::string_view text) {
  ov::JsonParse parsed = ov::parse_json(text);
  if (!parsed.ok()) throw std::runtime_error("fixture JSON: " + parsed.error.description);
  return *parsed.value;
}

// --- Texts and widths --------------------------------------------------------------------

TEST(AskTexts, QuestionReadValuesAndLinks) {
  // The tail is a no-break space followed by a plain one. U+00A0 is two bytes in UTF-8, so
  // trimming that knows ASCII blanks alone would leave it in the text.
  EXPECT_EQ(your_question("  \tHow fast?\u00a0 "), "Your question: How fast?");
  // An empty unit must leave no space before the comma or the full stop, as in "n = 3,". A comma
  // inside a value passes through unquoted.
  EXPECT_EQ(read_from_question({{"m", "2", "kg"}, {"n", "3", ""}, {"g", "H, X", ""}}),
            "Read from the question: m = 2 kg, n = 3, g = H, X.");

  HitRow hit;
  hit.key = "rest_energy";
  hit.name = "Rest energy";
  hit.model_display = "Brellan";
  hit.model_id = "brellan";
  EXPECT_EQ(hit_link_text(hit), "Rest energy (Brellan)");
  // The second argument is the model of the page that shows the link. The model's name is left out
  // just when that id equals hit.model_id; a different id, or none, keeps it.
  EXPECT_EQ(hit_link_text(hit, "brellan"), "Rest energy") << "on a page of the same model";
  EXPECT_EQ(hit_link_text(hit, "other"), "Rest energy (Brellan)");
}

TEST(AskTexts, TheAskFieldIsNeverNarrowerThan90) {
  // The first two pairs give the rule, available minus 260: 1000 - 260 = 740 and 420 - 260 = 160.
  // At 350 the difference is exactly 90, where the floor takes over, and it also holds for zero
  // and negative space.
  const std::pair<float, float> cases[] = {
      {1000.0f, 740.0f}, {420.0f, 160.0f}, {350.0f, 90.0f}, {200.0f, 90.0f}, {0.0f, 90.0f}, {-300.0f, 90.0f}};
  for (const auto& [available, width] : cases) EXPECT_EQ(ask_field_width(available), width) << available;
}

// --- Frames with a fake question reader --------------------------------------------------

// Outcomes of the fake reader, as the question reader writes them.
const std::map<std::string, std::string, std::less<>> kOutcomes = {
    // A complete reading of its own capability; n's unit is not for its row.
    {"well", R"({"outcome": "SOLVED", "message": "", "capability": "infinite_well_levels", "name": "Well levels",
       "request": {"key": "infinite_well_levels",
                   "inputs": {"m": "9.1093837e-31 kg", "L": "1 nm", "n": "2 states"}, "target": "n"},
       "answer": {"outcome": "SOLVED"}})"},
    // A reading that lacks the proper time.
    {"dilation", R"({"outcome": "NEEDS_INPUT", "message": "Give the proper time t0 as well.",
       "capability": "time_dilation", "name": "Time dilation", "inputs": {"v": "0.6 c"}, "needs": ["t0", "v"]})"},
    // The same without the order of the form, or without needs.
    {"dilation, v first", R"({"outcome": "NEEDS_INPUT", "capability": "time_dilation", "needs": ["v", "t0"]})"},
    {"dilation, no needs", R"({"outcome": "NEEDS_INPUT", "capability": "time_dilation", "inputs": {"v": "0.6 c"}})"},
    {"dilation, all read", R"({"outcome": "INVALID_INPUT", "capability": "time_dilation",
       "inputs": {"t0": "1 s", "v": "2 c"}})"},
    // Rest energy of 1 kg, which two other capabilities could also read.
    {"mass", R"({"outcome": "SOLVED", "capability": "rest_energy",
       "request": {"inputs": {"m": "1 kg"}}, "answer": {"outcome": "SOLVED"},
       "alternatives": [{"capability": "photon_energy", "name": "Photon energy"},
                        {"capability": "relativistic_momentum_energy", "name": "Momentum and energy"}]})"},
    {"gamma", R"({"outcome": "SOLVED", "capability": "lorentz_factor", "request": {"inputs": {"v": "0.5 c"}},
       "answer": {"outcome": "SOLVED"}})"},
    // A capability the model does not have.
    {"ghost", R"({"outcome": "SOLVED", "capability": "no_such_capability", "request": {"inputs": {"m": "5 kg"}},
       "answer": {"outcome": "SOLVED"}})"},
    {"nothing", R"({"outcome": "UNRECOGNIZED_FORMAT", "message": "not a question"})"},
};

// Eight capability search hits, best first.
constexpr std::string_view kHits = R"([
  {"key": "lorentz_factor", "score": 9}, {"key": "rest_energy", "score": 8},
  {"key": "time_dilation", "score": 7}, {"key": "length_contraction", "score": 6},
  {"key": "photon_energy", "score": 5}, {"key": "spacetime_interval", "score": 4},
  {"key": "compton_scattering", "score": 3}, {"key": "invariant_mass", "score": 2}])";

// Both callbacks of the fake capture this fixture, so they may be called only while it is alive.
// That is why the earlier seam goes back in at TearDown.
class Asking : public HeadlessPage {
 protected:
  void SetUp() override {
    HeadlessPage::SetUp();
    ReaderSeam fake;
    // Ignores both the query and the limit and returns all eight hits, so a list cut to six shows
    // that the caller did the cutting.
    fake.capability_search = [this](std::string_view, std::size_t) {
      ++searches_;
      return std::string(kHits);
    };
    // Looks the question up by its exact text, so " well " with spaces around it is found only if
    // it was trimmed before it got here. A question without an entry reads as OUT_OF_SCOPE. The
    // map's std::less<> allows the lookup by string_view without building a string.
    fake.read_question = [this](std::string_view question) {
      ++questions_;
      const auto found = kOutcomes.find(question);
      return fixture_json(found != kOutcomes.end() ? found->second : R"({"outcome": "OUT_OF_SCOPE"})");
    };
    // Installing hands back the seam that was in place, which is kept until TearDown moves it in
    // again.
    previous_ = install_reader_seam(std::move(fake));
  }
  void TearDown() override { install_reader_seam(std::move(previous_)); }

  // Submits without drawing a frame. Tests can so look at state that the next frame would take
  // away, such as pending_input.
  void ask_now(App& app, std::string question) {
    app.ask_text = std::move(question);
    submit_ask(app, gui_);
  }

  // Needs a capability page to be open: std::get throws on another kind of page, and an unknown
  // symbol throws too. The reference points into the page's form, so fetch it again after the page
  // or its form is replaced.
  static const FormRow& row(const App& app, std::string_view symbol) {
    for (const FormRow& r : std::get<CapabilityPage>(app.page).form.rows) {
      if (r.symbol == symbol) return r;
    }
    throw std::out_of_range(std::string(symbol));
  }

  // Where the words (spaces aside) first show in a frame's text.
  static std::size_t at(const std::string& text, std::string_view words) {
    // Only the words are packed, so the text passed in must already be free of spaces: "Not read"
    // is looked up as "Notread". A miss gives npos, the largest value, so the left side of an
    // EXPECT_LT between two positions must really be present.
    std::string packed;
    for (char c : words) {
      if (c != ' ') packed += c;
    }
    return text.find(packed);
  }

  // Null until a frame has drawn the top bar, so draw one before using its ID.
  static ImGuiWindow* top_window() { return ImGui::FindWindowByName("##top panel"); }

  // The item along a horizontal line, left to right; its middle.
  std::optional<ImVec2> find_in_row(App& app, ImGuiID id, float y, float left, float right) {
    // Samples the line every 4 pixels and stops at the first miss after a hit, so just one
    // unbroken run counts. Hits from x = 100 to x = 180 give a middle of 140.
    std::optional<float> first, last;
    for (float x = left; x <= right; x += 4.0f) {
      if (hover(app, ImVec2(x, y)) != id) {
        if (first) break;
        continue;
      }
      if (!first) first = x;
      last = x;
    }
    // ImGui takes -FLT_MAX as "no mouse". Without this the last probed point would go on hovering
    // something in later frames.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (!first) return std::nullopt;
    return ImVec2((*first + *last) / 2.0f, y);
  }

  // Quads of the central panel's text in a colour, in drawing order: their
  // four corners (top-left, top-right, bottom-right, bottom-left).
  static std::vector<std::array<ImVec2, 4>> quads_of(ImU32 colour) {
    // Reads the vertex buffer directly and relies on ImGui writing the four corners of a glyph one
    // after another. It shows the last drawn frame, so draw the state of interest first.
    std::vector<std::array<ImVec2, 4>> quads;
    const ImDrawList* draw = central_window()->DrawList;
    for (int i = 0; i + 4 <= draw->VtxBuffer.Size;) {
      const ImDrawVert* v = &draw->VtxBuffer.Data[i];
      // The test after this one compares texture corners and not positions, so a slanted glyph,
      // whose corners have moved on screen, still counts as a glyph.
      const bool same_colour = v[0].col == colour && v[1].col == colour && v[2].col == colour && v[3].col == colour;
      // A glyph's texture corners; a filled shape has one texture point.
      const bool glyph = v[0].uv.x != v[1].uv.x && v[0].uv.y == v[1].uv.y && v[2].uv.y == v[3].uv.y &&
                         v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x;
      if (!same_colour || !glyph) {
        // Moves on by one vertex only, because shapes between the glyphs need not have a multiple
        // of four vertices. After a match the step is four, so that no vertex belongs to two
        // quads.
        ++i;
        continue;
      }
      quads.push_back({v[0].pos, v[1].pos, v[2].pos, v[3].pos});
      i += 4;
    }
    return quads;
  }

  // Where the central panel's link with this id text is: the middle of the
  // first accent glyph that hovers it.
  std::optional<ImVec2> find_link(App& app, const std::string& id_text) {
    // Drawn first so that the glyphs and the window's ID belong to the app's present state.
    frame(app);
    // Rebuilds the id as ImGui's id stack does: the id text is hashed with the window's ID as
    // seed, and "link" with that result as seed. In "brellan/rest_energy#1" the number is the
    // link's place in its list, counted from 0. A single # is plain text to ImHashStr, which
    // treats only ### specially.
    const ImGuiID id = ImHashStr("link", 0, ImHashStr(id_text.data(), id_text.size(), central_window()->ID));
    const ImU32 accent = palette(app.dark).accent;
    std::optional<ImVec2> at;
    // Accent glyphs of other items are passed over, since a point counts only if the hovered id is
    // the link's. The quads are copies, so the loop does not depend on the draw list staying as it
    // was while hover works.
    for (const auto& q : quads_of(accent)) {
      const ImVec2 middle((q[0].x + q[2].x) / 2.0f, (q[0].y + q[2].y) / 2.0f);
      // Gives up at the first accent glyph centred below y = 600, which expects accent text to be
      // drawn from the top down.
      if (middle.y > 600.0f) break;
      if (hover(app, middle) == id) {
        at = middle;
        break;
      }
    }
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    return at;
  }

  // Counts calls over a whole test, not per App: the start-up test creates three Apps and still
  // expects 1.
  int questions_ = 0;
  int searches_ = 0;

 private:
  ReaderSeam previous_;
};

TEST_F(Asking, ACompleteReadingFillsItsFormComputesAndSaysHowItWasRead) {
  App app = create(std::nullopt);
  ask_now(app, "  well ");
  EXPECT_EQ(questions_, 1);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "infinite_well_levels");
  EXPECT_EQ(app.reading_capability, CapabilityRef("brellan", "infinite_well_levels"));
  EXPECT_FALSE(app.ask_notice.has_value());
  EXPECT_TRUE(app.capability_page()->busy) << "computed at once";
  // The first ticket, since opening the app with nothing to open starts no job; the next test sees
  // 0 even after its question.
  EXPECT_EQ(app.job_ticket, 1u);

  struct Case {
    std::string_view symbol, value, unit;
  };
  // The reading says "2 states", but the row takes no unit from it, so the form must keep the unit
  // of its worked example. The card below still says "n = 2 states", because it shows what was
  // read and not what the form holds.
  const std::string n_unit = row(app, "n").example_unit;
  const Case cases[] = {{"m", "9.1093837e-31", "kg"}, {"L", "1", "nm"}, {"n", "2", n_unit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(row(app, c.symbol).value, c.value);
    EXPECT_EQ(row(app, c.symbol).unit, c.unit) << "a unit only for a kind with one";
  }
  // Checks the ground for the case of n above: its kind has no unit, or only "1".
  ASSERT_TRUE(row(app, "n").kind_unit.empty() || row(app, "n").kind_unit == "1");
  EXPECT_FALSE(app.capability_page()->form.target.has_value()) << "a procedure has no quantity to choose";

  // The result is dereferenced on the next line, so the job has to be finished first.
  settle(app);
  EXPECT_EQ(app.capability_page()->result->outcome, "SOLVED");
  const std::string text = frame_text(app);
  const std::string name = app.capability_page()->display_name;
  EXPECT_TRUE(shows(text, "Read as: " + name + " Your question: well")) << text;
  EXPECT_LT(at(text, "Read as:"), at(text, "Fill in the inputs")) << "the card comes before the form";
  EXPECT_TRUE(shows(text, "Your question: well")) << "the ask text trimmed";
  EXPECT_TRUE(shows(text, "Read from the question: m = 9.1093837e-31 kg, L = 1 nm, n = 2 states."));
  EXPECT_FALSE(shows(text, "(your choice)"));
  EXPECT_FALSE(shows(text, "Or read as:")) << "no alternatives";
}

TEST_F(Asking, AReadingThatLacksAnInputPointsToItAndComputesNothing) {
  App app = create(std::nullopt);
  ask_now(app, "dilation");
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "time_dilation");
  EXPECT_EQ(app.job_ticket, 0u);
  EXPECT_FALSE(app.capability_page()->busy);
  // The form must not keep the example's number for an input the question left out, or the user
  // could compute with a value never given.
  EXPECT_EQ(row(app, "t0").value, "") << "the worked example's value is gone";
  EXPECT_EQ(row(app, "v").value, "0.6");
  EXPECT_EQ(row(app, "v").unit, "c");
  // The needs are "t0" and "v", although v was read as 0.6 c. The order in needs decides.
  EXPECT_EQ(app.pending_input, "t0") << "the first of the needs";

  // Drawing takes pending_input, so the check above has to come before this call.
  const std::string text = frame_text(app);
  EXPECT_FALSE(app.pending_input.has_value()) << "taken by the page";
  EXPECT_TRUE(shows(text, "Give the proper time t0 as well.")) << text;
  EXPECT_FALSE(quads_of(palette(false).bad).empty()) << "the message in bad";
  // ImGui acts on a focus request a frame later, and WantTextInput follows from the frame after
  // that. Hence the two extra frames.
  frame(app);
  frame(app);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "t0's field has the focus";
  EXPECT_EQ(app.job_ticket, 0u);
}

// In the first case neither input was read and t0 would be the first blank row, so getting v shows
// that needs goes before the order of the form. Without needs, v is filled and t0 is blank, which
// gives t0. With both values read nothing is left to point to, yet the outcome INVALID_INPUT still
// keeps it from computing.
TEST_F(Asking, TheInputPointedToIsTheFirstNeedElseTheFirstBlankRequiredRow) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"dilation, v first", "v"}, {"dilation, no needs", "t0"}, {"dilation, all read", std::nullopt}};
  for (const auto& [question, pending] : cases) {
    SCOPED_TRACE(question);
    App app = create(std::nullopt);
    ask_now(app, question);
    ASSERT_NE(app.capability_page(), nullptr);
    EXPECT_EQ(app.pending_input, pending);
    EXPECT_EQ(app.job_ticket, 0u) << "an unanswered reading computes nothing";
  }
}

TEST_F(Asking, AlternativesOpenWithTheReadingsValuesWhereTheySharePlaces) {
  App app = create(std::nullopt);
  ask_now(app, "mass");
  settle(app);
  EXPECT_EQ(row(app, "m").value, "1");
  std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "Or read as: Photon energy from wavelength Relativistic momentum and energy")) << text;

  // Photon energy shares no input: its worked example, computed, and the
  // card says it was the user's choice.
  const std::optional<ImVec2> photon = find_link(app, "brellan/photon_energy#0");
  ASSERT_TRUE(photon.has_value()) << "the first alternative's link";
  // Taken after the first question's job, so that the check below counts just the job started by
  // the click.
  const std::uint64_t before = app.job_ticket;
  click(app, *photon);
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "photon_energy");
  // The choice moves reading_capability to the new page, while app.reading keeps the question and
  // its values for the other links.
  EXPECT_EQ(app.reading_capability, CapabilityRef("brellan", "photon_energy"));
  EXPECT_EQ(app.job_ticket, before + 1);
  for (const FormRow& r : app.capability_page()->form.rows) EXPECT_EQ(r.value, r.example_value) << r.symbol;
  settle(app);
  text = frame_text(app);
  EXPECT_TRUE(shows(text, "Read as: Photon energy from wavelength (your choice) Your question: mass")) << text;
  EXPECT_FALSE(shows(text, "Read from the question:")) << "the values are the own capability's to show";
  EXPECT_TRUE(shows(text, "Or read as: Relativistic momentum and energy Brellan \u00b7"))
      << "the other alternative only";

  // Momentum and energy shares m and needs v, which the question lacks.
  const std::uint64_t opened = app.job_ticket;
  open_reading(app, gui_, "brellan", "relativistic_momentum_energy");
  EXPECT_EQ(app.job_ticket, opened) << "nothing computed";
  EXPECT_EQ(row(app, "m").value, "1");
  EXPECT_EQ(row(app, "m").unit, "kg");
  // One shared input is enough to switch the form from its worked example to the question's
  // values. m is then 1 kg, and v, which was not read, goes blank instead of keeping its example,
  // so there is nothing to compute yet.
  EXPECT_EQ(row(app, "v").value, "");
  EXPECT_EQ(app.pending_input, "v");
  EXPECT_TRUE(app.reading.has_value()) << "the stored reading stays";

  // Back on the own capability the card shows the reading again.
  open_reading(app, gui_, "brellan", "rest_energy");
  // The reading was answered for this capability, so going back to it computes again.
  EXPECT_EQ(app.job_ticket, opened + 1);
  settle(app);
  EXPECT_TRUE(shows(frame_text(app), "Read from the question: m = 1 kg."));
}

TEST_F(Asking, AnUnreadQuestionLeavesANoticeWhoseLinkOpensACapability) {
  App app = create(std::nullopt);
  ask_now(app, "mass");
  settle(app);
  ask_now(app, "nothing");
  EXPECT_FALSE(app.reading.has_value()) << "a notice clears the reading";
  ASSERT_TRUE(app.ask_notice.has_value());
  // The reader's own message, "not a question", gives way to the fixed notice.
  EXPECT_EQ(app.ask_notice->message, kNotRead);
  EXPECT_EQ(app.ask_notice->hits.size(), 6u) << "the search's best 6";
  EXPECT_EQ(app.capability_page()->key, "rest_energy") << "the page stays";

  std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "Not read")) << text;
  EXPECT_TRUE(shows(text, "Your question: nothing"));
  EXPECT_TRUE(shows(text, kNotRead));
  EXPECT_TRUE(shows(text,
                    "Closest capabilities: Lorentz factor (Brellan) Rest energy (mass-energy equivalence) (Brellan) "
                    "Time dilation (Brellan) Length contraction (Brellan) Photon energy from wavelength (Brellan) "
                    "Spacetime interval between two events (Brellan) Brellan \u00b7"))
      << "six links";
  EXPECT_LT(at(text, "Not read"), at(text, "Fill in the inputs")) << "above the page";
  EXPECT_FALSE(shows(text, "Read as:")) << "the read-as card left with the reading";

  // The question is slanted: the top of each glyph leans right by 12
  // degrees; the title stands upright.
  const auto slanted = quads_of(palette(false).muted);
  ASSERT_FALSE(slanted.empty());
  const auto& q = slanted.front();
  // Compares the two left corners: the top one lies to the right by height times tan(12 degrees),
  // so a glyph 20 pixels high leans by about 4.25 pixels.
  EXPECT_NEAR(q[0].x - q[3].x, (q[3].y - q[0].y) * std::tan(12.0f * std::numbers::pi_v<float> / 180.0f), 0.01f);
  // Rules out a glyph without height or lean, for which the check above would hold as 0 = 0.
  EXPECT_GT(q[0].x, q[3].x);
  const auto upright = quads_of(palette(false).text);
  ASSERT_FALSE(upright.empty());
  // Exact equality is meant: without a slant both left corners carry the same x.
  EXPECT_EQ(upright.front()[0].x, upright.front()[3].x);

  // The number in the id is the place in the list, so this checks the order of the links as well
  // as their presence. It only hovers, so the notice stays for the next round.
  for (int i = 0; i < 6; ++i) {
    const std::string& key = app.ask_notice->hits[static_cast<std::size_t>(i)].key;
    EXPECT_TRUE(find_link(app, "brellan/" + key + "#" + std::to_string(i)).has_value()) << key;
  }
  const std::optional<ImVec2> second = find_link(app, "brellan/rest_energy#1");
  ASSERT_TRUE(second.has_value());
  // The page already shows rest_energy from the first question, so its key alone would not prove
  // that the link did anything. The ticket does, and m is back at its example value.
  const std::uint64_t before = app.job_ticket;
  click(app, *second);
  EXPECT_FALSE(app.ask_notice.has_value());
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "rest_energy");
  EXPECT_EQ(app.job_ticket, before + 1) << "its worked example computed";
  EXPECT_EQ(row(app, "m").value, row(app, "m").example_value);
  settle(app);
  EXPECT_FALSE(shows(frame_text(app), "Not read"));
}

TEST_F(Asking, TheNoticeShowsAboveTheStartPage) {
  App app = create(std::nullopt);
  ask_now(app, "nothing");
  EXPECT_TRUE(std::holds_alternative<StartPage>(app.page));
  const std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "Not read")) << text;
  // The unread question must put its notice in front of the start page and not take that page's
  // place.
  EXPECT_LT(at(text, "Not read"), at(text, "topics \u00b7 version")) << "the overview below it";
}

TEST_F(Asking, ASecondQuestionReplacesTheReadingAndTheCardFollows) {
  App app = create(std::nullopt);
  ask_now(app, "mass");
  settle(app);
  ask_now(app, "gamma");
  EXPECT_EQ(app.reading->capability.key, "lorentz_factor");
  EXPECT_EQ(app.capability_page()->key, "lorentz_factor");
  settle(app);
  const std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "Read from the question: v = 0.5 c.")) << text;
  EXPECT_FALSE(shows(text, "m = 1 kg"));
}

TEST_F(Asking, ACapabilityOpenedOtherwiseShowsNoReadAsCard) {
  App app = create(std::nullopt);
  ask_now(app, "mass");
  settle(app);
  // As a search hit or an overview link opens it.
  open_capability(app, gui_, "brellan", "rest_energy", true);
  settle(app);
  // The stored reading is for this very capability, so comparing keys would show the card. It must
  // stay away because the page was opened by another route than the reading.
  EXPECT_TRUE(app.reading.has_value());
  EXPECT_FALSE(shows(frame_text(app), "Read as:"));
  // Asking never touches the search.
  app.search_text = "kept";
  ask_now(app, "gamma");
  EXPECT_EQ(app.search_text, "kept");
}

TEST_F(Asking, ABlankFieldDisablesAskAndEnterDoesNothing) {
  App app = create(std::nullopt);
  // The top bar's window exists only after a frame, and the ids below are made from its ID.
  frame(app);
  // The middle of the bar's row, so that one horizontal scan can meet both the field and the
  // button.
  const float y = 9.0f + kTopRowHeight / 2.0f;
  const ImGuiID field = ImHashStr("##ask", 0, top_window()->ID);
  const ImGuiID button = ImHashStr("Ask", 0, top_window()->ID);

  for (const char* text : {"   ", "gamma"}) {
    SCOPED_TRACE(text);
    const bool blank = std::string_view(text) == "   ";
    app.ask_text = text;
    const std::optional<ImVec2> at = find_in_row(app, field, y, 60.0f, 700.0f);
    ASSERT_TRUE(at.has_value()) << "the field sits after the home button";
    click(app, *at);
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the field has the focus";
    press_enter(app);
    // The count runs on through both rounds: 0 for the blank text, then 1 from Enter and 2 from
    // the button. The second ask works because the field keeps its text after the first.
    EXPECT_EQ(questions_, blank ? 0 : 1) << "Enter leaving the field asks";
    EXPECT_EQ(app.capability_page() != nullptr, !blank);

    // The button, disabled while the field is blank.
    const std::optional<ImVec2> ask = find_in_row(app, button, y, 60.0f, 1300.0f);
    ASSERT_TRUE(ask.has_value());
    hover(app, *ask);
    // ImGui records a disabled item as hovered and sets this flag beside it, so the scan above
    // finds the button in both rounds.
    EXPECT_EQ(ImGui::GetCurrentContext()->HoveredIdDisabled, blank);
    click(app, *ask);
    EXPECT_EQ(questions_, blank ? 0 : 2);
    if (!blank) settle(app);
  }
}

TEST_F(Asking, AReadingThatOpensNothingLeavesTheShownPageAlone) {
  App app = create("brellan/rest_energy");
  settle(app);
  const std::uint64_t before = app.job_ticket;
  ask_now(app, "ghost");
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->key, "rest_energy");
  // The reading carries m = 5 kg and the shown form has an m too, so values that leaked into the
  // wrong page would show here.
  EXPECT_EQ(row(app, "m").value, row(app, "m").example_value) << "another capability's form is not filled";
  EXPECT_EQ(app.job_ticket, before);
  EXPECT_FALSE(shows(frame_text(app), "Read as:"));
}

TEST_F(Asking, AFindRowTakesTheAskedQuantity) {
  // A relation whose form offers the quantity to find.
  constexpr std::string_view kPackage = R"json({
    "distribution": "fixture", "version": "0.1", "model": "fx",
    "kinds": {"length": {"unit": "m", "dim": ["0", "1"]},
              "speed_of_sound": {"unit": "m/s", "dim": ["0", "1", "-1"]}},
    "relations": [
      {"key": "rel", "name": "Sound", "equation": "v = L / t", "lhs": "v", "order": ["v", "L", "t_ratio"],
       "symbols": {"v": {"kind": "speed_of_sound"}, "L": {"kind": "length"}, "t_ratio": {"kind": "flight_time_ratio"}},
       "dimensions_consistent": false, "residual_terms": [], "residual_bounded": [],
       "forms": {"v": [{"form": {"s": "L"}, "terms": [], "bounded_terms": []}]}}],
    "procedures": []
  })json";
  const auto package = ov::read_package(kPackage);
  ASSERT_TRUE(package) << package.error();
  const ModelDescription description =
      read_model(R"json({"id": "fx", "caps": {"rel": {"name": "Sound", "example": {"L": ["340", "km"]}}}})json");

  struct Case {
    std::optional<std::string> asked;
    std::string target;
  };
  // "v" is the target the form starts with. An asked symbol that the relation has replaces it;
  // "nope", which it lacks, and no symbol at all leave it as it is.
  const Case cases[] = {{"L", "L"}, {"t_ratio", "t_ratio"}, {"nope", "v"}, {std::nullopt, "v"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.value_or("(none)"));
    App app = create(std::nullopt);
    std::optional<CapabilityForm> form = build_form(*package, description, "rel");
    ASSERT_TRUE(form.has_value() && form->formula);
    show_capability(app, gui_, models()[0], description, std::move(*form), false);
    AskReading reading;
    reading.capability = hit_row("brellan", "rel", "Sound", "", 0.0f);
    // Gives a value for all three symbols, the target among them, so that leaving the target's row
    // alone can be told from having no value for it. The unit "x" must be dropped, because the
    // kind of t_ratio is not in the package's table of kinds.
    reading.inputs = {{"v", "343", "m/s"}, {"L", "2", "km"}, {"t_ratio", "3", "x"}};
    reading.target = c.asked;
    reading.answered = true;
    app.reading = reading;
    apply_reading(app, gui_, true);
    const CapabilityForm& filled = app.capability_page()->form;
    EXPECT_EQ(filled.target, c.target);
    const std::map<std::string, std::pair<std::string, std::string>, std::less<>> read = {
        {"v", {"343", "m/s"}}, {"L", {"2", "km"}}, {"t_ratio", {"3", ""}}};
    // When L is asked for, L keeps its example of 340 km instead of taking 2 km, while v becomes
    // 343 m/s and t_ratio becomes 3 without a unit. A row with a symbol that is not in the map
    // makes read.at throw.
    for (const FormRow& r : filled.rows) {
      SCOPED_TRACE(r.symbol);
      if (r.symbol == c.target) {
        EXPECT_EQ(r.value, r.example_value) << "the target's row is not touched";
        EXPECT_EQ(r.unit, r.example_unit);
      } else {
        EXPECT_EQ(r.value, read.at(r.symbol).first);
        EXPECT_EQ(r.unit, read.at(r.symbol).second) << "no unit for a kind without one";
      }
    }
    // Showing the form and applying the reading may start only one job between them.
    EXPECT_EQ(app.job_ticket, 1u) << "answered: computed";
    settle(app);
  }
}

TEST_F(Asking, AQuestionAtStartUpIsAskedInPlaceOfTheOpenValue) {
  {
    // The question wins over the value to open: the page is lorentz_factor and not rest_energy.
    App app = create("brellan/rest_energy", "light", "gamma");
    EXPECT_EQ(questions_, 1);
    ASSERT_NE(app.capability_page(), nullptr);
    EXPECT_EQ(app.capability_page()->key, "lorentz_factor");
    EXPECT_EQ(app.ask_text, "gamma");
    settle(app);
  }
  for (const char* blank : {"", "  "}) {
    App app = create("brellan", "light", blank);
    EXPECT_EQ(questions_, 1) << "nothing asked";
    // A blank question is kept in the field as given, spaces included.
    EXPECT_EQ(app.ask_text, blank);
    EXPECT_TRUE(std::holds_alternative<StartPage>(app.page)) << "and the open value still ignored";
    EXPECT_FALSE(app.reading || app.ask_notice);
  }
}

TEST_F(Asking, ANarrowWindowStillDrawsTheBar) {
  App app = create(std::nullopt);
  app.ask_text = "gamma";
  ImGuiIO& io = ImGui::GetIO();
  for (float width : {760.0f, 300.0f}) {
    // Runs the frame by hand so that the width can be set. DeltaTime must be above zero, which
    // ImGui asserts in NewFrame.
    io.DisplaySize = ImVec2(width, 520.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    update_frame(app, gui_);
    ImGui::Render();
  }
  // The field holds a complete question, and drawing the bar alone must not submit it.
  EXPECT_EQ(questions_, 0);
}

// --- The built-in model ------------------------------------------------------------------

class AskingTheModel : public HeadlessPage {};

TEST_F(AskingTheModel, AWorkedQuestionOpensItsCapabilityAndAnUnreadOneLeavesANotice) {
  // No fake is installed here, so the question goes through the model's own reader while the app
  // starts.
  App app = create(std::nullopt, "light", "Velocity addition: u_prime = 0.5 c, v = 0.5 c");
  ASSERT_NE(app.capability_page(), nullptr);
  EXPECT_EQ(app.capability_page()->display_name, "Relativistic velocity addition");
  settle(app);
  EXPECT_EQ(app.capability_page()->result->outcome, "SOLVED");
  std::string text = frame_text(app);
  EXPECT_TRUE(shows(text, "Read as:")) << text;
  EXPECT_TRUE(shows(text, "Relativistic velocity addition"));

  app.ask_text = "Spacetime interval: dt = 5 s";
  submit_ask(app, gui_);
  ASSERT_TRUE(app.ask_notice.has_value());
  EXPECT_EQ(app.ask_notice->message, kNotRead);
  EXPECT_FALSE(app.ask_notice->hits.empty());
  // Searches with the same words and the same limit of 6, so the notice has to offer the search's
  // hits in the search's order.
  const std::vector<HitRow> closest = search("Spacetime interval: dt = 5 s", 6);
  // Stops the test on a difference in size, because the loop below indexes the notice's hits by
  // the length of the other list.
  ASSERT_EQ(app.ask_notice->hits.size(), closest.size());
  for (std::size_t i = 0; i < closest.size(); ++i) EXPECT_EQ(app.ask_notice->hits[i].key, closest[i].key);
  text = frame_text(app);
  EXPECT_TRUE(shows(text, "Not read"));
  EXPECT_TRUE(shows(text, kNotRead));
}

}  // namespace
}  // namespace tamsel
