// Stand-in figure kinds for the dispatch tests: every kind records its call
// and draws only when told to; the candidates are a fixed list. The table is
// put in force on the test's thread for the life of the object.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/figures/dispatch.h"

namespace ov::fig::testing {

// A small body that renders.
inline DrawnFigure drawn(std::string title) {
  // The body is the same for each figure, so tests tell figures apart by title.
  return DrawnFigure{std::move(title), "<rect class=\"ovp-b\" x=\"100\" y=\"60\" width=\"80\" height=\"80\"/>",
                     "A stand-in figure."};
}

// The table's functions capture this and write to the public members, so a test sets the switches
// first, runs the dispatch and then reads log, context and roots_candidate.
class StandInKinds {
 public:
  StandInKinds() {
    // The context is copied before the hook runs. The hook may change the sampler, for instance to
    // spend its budget before any kind is asked. This call is not logged.
    kinds_.candidates = [this](SamplerState& s, const FigureContext& c) {
      context = c;
      if (before_candidates) before_candidates(s);
      return candidates;
    };
    // The log entry holds the symbol and the count, but the switch is plain "range", so one entry
    // in draw covers each candidate. The kinds that go through note use the whole log entry as
    // their key, as in "side_by_side 2".
    kinds_.range = [this](SamplerState&, const FigureContext&, const SweepCandidate& cand, std::size_t n) {
      log.push_back("range " + cand.symbol + " " + std::to_string(n));
      return draws("range");
    };
    kinds_.choice_sweep = [this](SamplerState& s, const FigureContext&) {
      log.push_back("choice_sweep");
      if (choice_sweep_action) choice_sweep_action(s);
      return draws("choice_sweep");
    };
    kinds_.truth_table = [this](SamplerState&, const FigureContext&) { return note("truth_table"); };
    // This kind ignores draw: genotype_count sets how many figures come back, and 0 gives an empty
    // list.
    kinds_.genotype = [this](SamplerState&, const FigureContext&) {
      log.push_back("genotype");
      std::vector<DrawnFigure> out;
      for (int i = 0; i < genotype_count; ++i) out.push_back(drawn("genotype " + std::to_string(i + 1)));
      return out;
    };
    kinds_.network = [this](const FigureContext&) { return note("network"); };
    kinds_.plane = [this](const FigureContext&) { return note("plane"); };
    kinds_.roots = [this](SamplerState&, const FigureContext&, const SweepCandidate* cand) {
      // The symbol is copied out, so the test can read it after the candidate is gone. A null
      // candidate is recorded as no value.
      roots_candidate = cand ? std::optional<std::string>(cand->symbol) : std::nullopt;
      return note("roots");
    };
    kinds_.series = [this](const FigureContext&) { return note("series"); };
    kinds_.output_matrix = [this](const FigureContext&) { return note("output_matrix"); };
    kinds_.object_bars = [this](const FigureContext&, std::size_t n) {
      return note("object_bars " + std::to_string(n));
    };
    kinds_.letter_shift = [this](const FigureContext&) { return note("letter_shift"); };
    // The two symbols are joined without a space, so x and y give the key "category_grid xy".
    kinds_.category_grid = [this](SamplerState&, const FigureContext&, const SweepCandidate& a,
                                  const SweepCandidate& b) { return note("category_grid " + a.symbol + b.symbol); };
    kinds_.prefix = [this](SamplerState&, const FigureContext&) { return note("prefix"); };
    kinds_.side_by_side = [this](const FigureContext&, std::size_t n) {
      return note("side_by_side " + std::to_string(n));
    };
    // Installed last, when each function above is in place. The table that was in force is kept
    // for the destructor.
    previous_ = test_hooks::set_figure_kinds(&kinds_);
  }
  // Puts the earlier table back before the members are destroyed. Nested objects must therefore
  // end in reverse order, or a table that is already gone would be put in force.
  ~StandInKinds() { test_hooks::set_figure_kinds(previous_); }
  // A copy's functions would still capture the first object, and its destructor would restore the
  // table a second time.
  StandInKinds(const StandInKinds&) = delete;
  StandInKinds& operator=(const StandInKinds&) = delete;

  std::vector<SweepCandidate> candidates;
  std::function<void(SamplerState&)> before_candidates;
  std::function<void(SamplerState&)> choice_sweep_action;
  std::map<std::string, bool> draw;  // kind name (the log entry) -> draws
  int genotype_count = 0;
  std::vector<std::string> log;
  std::optional<std::string> roots_candidate;
  FigureContext context;

 private:
  // A name that is not in the map does not draw. find is used because operator[] would add the
  // name to the test's map.
  std::optional<DrawnFigure> draws(const std::string& name) {
    const auto it = draw.find(name);
    if (it == draw.end() || !it->second) return std::nullopt;
    return drawn(name);
  }
  // Logs before deciding, so a kind that declines to draw still shows up in the log.
  std::optional<DrawnFigure> note(const std::string& name) {
    log.push_back(name);
    return draws(name);
  }

  FigureKinds kinds_;
  const FigureKinds* previous_ = nullptr;
};

inline SweepCandidate candidate(std::string symbol) {
  SweepCandidate c;
  c.symbol = std::move(symbol);
  c.value = 1;
  return c;
}

}  // namespace ov::fig::testing
