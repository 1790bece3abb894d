/*
 * Finds the number lists in a question's tokens and gives them to the procedure's list inputs that
 * have no value yet. place_lists first lets find_lists collect bracketed groups and bare runs of
 * numbers, marking their tokens as used in the shared match state. Several lists facing several
 * open inputs are matched by the words before them; if that does not settle every list, or there
 * is only one of either, they are placed in order. Lists that find no input are counted as unread.
 */
#include "engine/ask/lists.h"

#include <algorithm>

#include "engine/ask/index.h"
#include "engine/ask/match.h"
#include "engine/ask/values.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

// A longer run is cut at this length; the numbers after the cut can start a run of their own.
constexpr std::size_t kMaxRun = 2000;

bool is_symbol(const WordToken& t, std::string_view text) { return t.is_symbol() && t.text == text; }
bool is_pair_group(const WordToken& t) { return t.is_group() && !t.text.empty() && t.text.front() == '('; }

bool has_list_input(const Procedure& proc) {
  return std::any_of(proc.inputs.begin(), proc.inputs.end(), [](const InputSpec& in) { return is_list_input(in); });
}

// A bracketed or parenthesised group: recorded when it reads as a list.
void take_group(const MatchContext& ctx, MatchState& state, std::size_t at, std::size_t pair_groups,
                std::vector<FoundList>& out) {
  const WordToken& t = ctx.tokens[at];
  // Once the question has two parenthesised groups, each one taken here adds this doubt, yet it is
  // still tried as a list below.
  if (is_pair_group(t) && pair_groups >= 2)
    state.reading.doubts.push_back("points written as pairs are read only by a documented form");
  if (std::optional<Json> list = read_list_value(t.text))
    out.push_back(FoundList{std::move(*list), at});
  else
    state.reading.doubts.push_back("a list that is not a list of numbers");
  // The group is consumed even when it did not read as a list.
  state.used[at] = 1;
}

// The positions of the numbers of the run that starts at `at`: numbers
// joined by "," and "and", the run ending after an "and".
std::vector<std::size_t> number_run(const MatchContext& ctx, const MatchState& state, std::size_t at) {
  const auto& tokens = ctx.tokens;
  std::vector<std::size_t> run{at};
  std::size_t current = at;
  while (run.size() < kMaxRun) {
    std::size_t k = current + 1;
    const bool comma = k < tokens.size() && is_symbol(tokens[k], ",");
    if (comma) ++k;
    const bool conj = k < tokens.size() && tokens[k].is_word() && tokens[k].lower == "and";
    if (conj) ++k;
    if (!comma && !conj) break;
    // A comma after the number that follows "and" means that number opens another list. So "1, 2,
    // 3 and 4, 5, 6" gives two runs of three, while "1, 2, 3 and 4" gives one run of four.
    if (conj && k + 1 < tokens.size() && is_symbol(tokens[k + 1], ",")) break;
    if (k >= tokens.size() || !tokens[k].is_number() || state.used[k]) break;
    run.push_back(k);
    current = k;
    if (conj) break;
  }
  return run;
}

FoundList run_list(const MatchContext& ctx, const std::vector<std::size_t>& run) {
  std::vector<Json> items;
  for (std::size_t k : run) items.push_back(Json::number(ctx.tokens[k].value));
  return FoundList{Json::array(std::move(items)), run.front()};
}

// The list inputs without a value, by input position.
std::vector<std::size_t> open_list_inputs(const Procedure& proc, const MatchState& state) {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < proc.inputs.size(); ++k)
    if (is_list_input(proc.inputs[k]) && !state.values[k]) out.push_back(k);
  return out;
}

// Several lists meet several inputs: the words before each list choose its
// input. True when every list was placed so.
bool place_by_words(const MatchContext& ctx, MatchState& state, const std::vector<FoundList>& lists,
                    const std::vector<std::size_t>& open) {
  std::vector<std::vector<float>> table(lists.size(), std::vector<float>(open.size(), 0.0f));
  bool positive = false;
  const ProcedureWordsOf words(ctx);
  for (std::size_t r = 0; r < lists.size(); ++r) {
    const std::vector<ContextWord> context = context_words(ctx.tokens, lists[r].position, 0);
    for (std::size_t c = 0; c < open.size(); ++c) {
      const InputSpec& in = ctx.procedure.inputs[open[c]];
      // A pair that does not fit keeps the score 0.
      if (!input_fits_list(in, lists[r].value)) continue;
      table[r][c] = context_score(context, words->inputs[open[c]], ctx.index.idf);
      positive = positive || table[r][c] > 0.0f;
    }
  }
  const Assignment a = assign_pairs(table, 1.25f);
  // Values are written only when every list has a partner. Otherwise they stay untouched, and
  // place_in_order can start from the same open inputs.
  if (a.pairs.size() == lists.size()) {
    for (const auto& [r, c] : a.pairs) state.values[open[c]] = EngineValue::json(lists[r].value);
    return true;
  }
  // Noted only when some words did point to an input; without any such hint the lists go in order
  // with no doubt raised.
  if (positive) state.reading.doubts.push_back("which list is which is not clear from the words before them");
  return false;
}

// Each list in order goes to the next input that fits; an optional input
// that does not fit is passed over, a required one stops the search.
void place_in_order(const MatchContext& ctx, MatchState& state, const std::vector<FoundList>& lists,
                    const std::vector<std::size_t>& open) {
  std::size_t cursor = 0;
  for (const FoundList& list : lists) {
    bool taken = false;
    for (std::size_t c = cursor; c < open.size(); ++c) {
      const InputSpec& in = ctx.procedure.inputs[open[c]];
      if (input_fits_list(in, list.value)) {
        state.values[open[c]] = EngineValue::json(list.value);
        cursor = c + 1;
        taken = true;
        break;
      }
      // The cursor stays on the required input, so the next list is tried on it again. Optional
      // inputs already passed over are not revisited, even if a later list would fit them.
      if (in.required) {
        cursor = c;
        break;
      }
      cursor = c + 1;
    }
    if (!taken) ++state.reading.unread;
  }
}

}  // namespace

bool input_fits_list(const InputSpec& input, const Json& list) {
  const std::size_t depth = list_depth(list);
  if (input.type == InputType::Vector) return depth == 1;
  return (input.type == InputType::Matrix || input.type == InputType::Edges) && depth == 2;
}

std::vector<FoundList> find_lists(const MatchContext& ctx, MatchState& state) {
  const auto& tokens = ctx.tokens;
  // Counted before the scan because the doubt on the first pair group depends on groups that come
  // later.
  const std::size_t pair_groups =
      static_cast<std::size_t>(std::count_if(tokens.begin(), tokens.end(), is_pair_group));
  const bool runs = has_list_input(ctx.procedure);
  std::vector<FoundList> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (state.used[i]) continue;
    if (tokens[i].is_group()) {
      take_group(ctx, state, i, pair_groups, out);
    } else if (runs && tokens[i].is_number()) {
      const std::vector<std::size_t> run = number_run(ctx, state, i);
      // Shorter runs, such as "1 and 2", stay unused and remain separate numbers.
      if (run.size() < 3) continue;
      out.push_back(run_list(ctx, run));
      // Marks the commas and the "and" between the numbers too, not just the numbers.
      for (std::size_t k = run.front(); k <= run.back(); ++k) state.used[k] = 1;
      i = run.back();
    }
  }
  return out;
}

void place_lists(const MatchContext& ctx, MatchState& state) {
  if (ctx.tokens.empty()) return;
  const std::vector<FoundList> lists = find_lists(ctx, state);
  const std::vector<std::size_t> open = open_list_inputs(ctx.procedure, state);
  if (lists.size() >= 2 && open.size() >= 2 && place_by_words(ctx, state, lists, open)) return;
  place_in_order(ctx, state, lists, open);
}

}  // namespace ov::ask
