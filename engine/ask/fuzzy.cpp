#include "engine/ask/fuzzy.h"

#include <algorithm>
#include <cmath>

#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

bool begins_with(std::string_view v, std::string_view q) { return v.size() >= q.size() && v.substr(0, q.size()) == q; }

// The first `limit` characters of a word.
std::u32string head_chars(std::string_view word, std::size_t limit) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < word.size() && out.size() < limit) out.push_back(uni::next_char(word, pos));
  return out;
}

// The Levenshtein distance of two words whose lengths differ by at most
// `limit`, when it is at most `limit`; else limit + 1. Only the cells within
// `limit` of the diagonal can hold such a distance, so only they are filled.
std::size_t distance_within_band(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  const std::size_t over = limit + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return over;
  if (b.size() > kEditChars) return std::min(edit_distance_within(a, b, limit), over);
  std::size_t rows[2][kEditChars + 2];
  std::size_t* row = rows[0];
  std::size_t* next = rows[1];
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j <= limit ? j : over;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t lo = i > limit ? i - limit : 1;
    const std::size_t hi = std::min(b.size(), i + limit);
    next[lo - 1] = lo == 1 && i <= limit ? i : over;
    std::size_t best = next[lo - 1];
    for (std::size_t j = lo; j <= hi; ++j) {
      const std::size_t substitute = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, substitute, over});
      best = std::min(best, next[j]);
    }
    if (hi + 1 <= b.size()) next[hi + 1] = over;
    if (best >= over) return over;
    std::swap(row, next);
  }
  return std::min(row[b.size()], over);
}

struct Query {
  std::string_view word;
  std::u32string head;  // its first 40 characters
  std::size_t chars = 0;
  float prefix_score = 0.7f;
  std::size_t allowance = 1;
  bool typing = false;
};

// The score of one vocabulary word; 0 when it is no match. `head` is the
// word's edit head.
float score_of(const Query& q, std::string_view v, std::u32string_view head) {
  if (v == q.word) return 1.0f;
  if (q.chars <= 1) return 0.0f;
  if (begins_with(v, q.word)) return (q.chars >= 3 || q.typing) ? q.prefix_score : 0.0f;
  if (q.chars <= 3) return 0.0f;
  const std::size_t length = head.size();
  const std::size_t diff = length > q.head.size() ? length - q.head.size() : q.head.size() - length;
  if (diff > q.allowance) return 0.0f;
  const std::size_t d = distance_within_band(q.head, head, q.allowance);
  if (d > q.allowance) return 0.0f;
  return d < 2 ? 0.65f : 0.5f;
}

// Score descending, then word by bytes; a NaN score ranks lowest.
bool better(const WordMatch& a, const WordMatch& b) {
  const bool a_nan = std::isnan(a.second), b_nan = std::isnan(b.second);
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.second != b.second) return a.second > b.second;
  return a.first < b.first;
}

}  // namespace

std::size_t edit_distance_within(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  // Two rows of the table; on the stack for words of up to kEditChars.
  std::size_t small[2][kEditChars + 1];
  std::vector<std::size_t> large;
  std::size_t* row = small[0];
  std::size_t* next = small[1];
  if (b.size() > kEditChars) {
    large.resize(2 * (b.size() + 1));
    row = large.data();
    next = row + b.size() + 1;
  }
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    std::size_t best = next[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitute = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, substitute});
      best = std::min(best, next[j]);
    }
    if (best > limit) return limit + 1;
    std::swap(row, next);
  }
  return row[b.size()];
}

std::u32string edit_head(std::string_view word) { return head_chars(word, kEditChars); }

std::vector<WordMatch> fuzzy_matches(std::span<const std::string> vocabulary, std::span<const std::u32string> heads,
                                     std::string_view q, bool typing) {
  Query query;
  query.word = q;
  query.chars = uni::count_chars(q);
  query.head = head_chars(q, kEditChars);
  query.prefix_score = typing ? 0.85f : 0.7f;
  query.allowance = query.chars < 7 ? 1 : 2;
  query.typing = typing;
  std::vector<WordMatch> out;
  for (std::size_t i = 0; i < vocabulary.size() && i < heads.size(); ++i)
    if (const float s = score_of(query, vocabulary[i], heads[i]); s > 0.0f) out.emplace_back(vocabulary[i], s);
  std::sort(out.begin(), out.end(), better);
  if (out.size() > kMaxWordMatches) out.resize(kMaxWordMatches);
  return out;
}

std::vector<WordMatch> fuzzy_matches(std::span<const std::string> vocabulary, std::string_view q, bool typing) {
  std::vector<std::u32string> heads;
  heads.reserve(vocabulary.size());
  for (const std::string& v : vocabulary) heads.push_back(edit_head(v));
  return fuzzy_matches(vocabulary, heads, q, typing);
}

}  // namespace ov::ask
