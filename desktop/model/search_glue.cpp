/*
 * Answers capability queries as sorted rows of text that the caller owns. A query is trimmed at
 * its start, then looked up in a one-entry cache; on a miss it goes through the current seam,
 * whose JSON text is parsed, completed from the catalogue, sorted, cut to the limit and stored.
 * The seam and the cache are process-wide, and installing a seam also empties the cache, so that
 * rows from the replaced seam do not answer a later query.
 */
#include "desktop/model/search_glue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "brellan/ask.h"
#include "desktop/model/model_data.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

// The last search that went to the capability search. Process-wide and never
// destroyed, so that a detached thread may search while the process ends.
struct SearchEntry {
  std::string query;
  std::size_t limit = 0;
  std::vector<HitRow> rows;
};

struct SearchCache {
  // Guards entry; it is held for copying, replacing or clearing the entry, not while a search
  // runs.
  std::mutex mutex;
  std::optional<SearchEntry> entry;
};

SearchCache& search_cache() {
  static SearchCache* const cache = new SearchCache();
  return *cache;
}

ReaderSeam model_seam() {
  ReaderSeam seam;
  seam.capability_search = [](std::string_view query, std::size_t limit) {
    return brellan::capability_search(query, limit);
  };
  seam.read_question = [](std::string_view question) { return brellan::read_question(question); };
  return seam;
}

ReaderSeam& current_seam() {
  static ReaderSeam* const seam = new ReaderSeam(model_seam());
  return *seam;
}

// A hit needs the same query bytes and the same limit: rows kept for limit 20 do not serve limit
// 10. The rows are copied under the lock, so a later store cannot change what the caller holds.
std::optional<std::vector<HitRow>> cached_rows(std::string_view query, std::size_t limit) {
  SearchCache& cache = search_cache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  if (!cache.entry || cache.entry->query != query || cache.entry->limit != limit) return std::nullopt;
  return cache.entry->rows;
}

void store_rows(std::string_view query, std::size_t limit, std::vector<HitRow> rows) {
  SearchCache& cache = search_cache();
  // Built before the lock is taken, so that copying the query does not hold up other threads.
  SearchEntry entry{std::string(query), limit, std::move(rows)};
  const std::lock_guard<std::mutex> lock(cache.mutex);
  cache.entry = std::move(entry);
}

std::string text_or_empty(const ov::Json& object, std::string_view key) {
  const ov::Json* value = object.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

// Best first; equal scores by model id, then by key (bytes). A score that is
// not a number ranks after every other, so the order stays strict and weak.
bool hit_before(const HitRow& a, const HitRow& b) {
  const bool a_nan = std::isnan(a.score);
  const bool b_nan = std::isnan(b.score);
  // When just one score is NaN, a goes first exactly if b is the NaN; two NaNs fall through to the
  // ids.
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.score != b.score) return a.score > b.score;
  if (a.model_id != b.model_id) return a.model_id < b.model_id;
  return a.key < b.key;
}

std::vector<HitRow> rows_of_hits(const std::string& hits_text) {
  std::vector<HitRow> rows;
  const ov::JsonParse parsed = ov::parse_json(hits_text);
  // Text that does not parse, or is not an array, gives no rows, and search caches that empty
  // result like any other.
  if (!parsed.ok() || !parsed.value->is_array()) return rows;
  for (const ov::Json& hit : parsed.value->items()) {
    const ov::Json* key = hit.find("key");
    if (key == nullptr || !key->is_string()) continue;
    const ov::Json* score = hit.find("score");
    const std::optional<double> value = score != nullptr ? score->to_double() : std::nullopt;
    // A missing or non-finite score counts as 0, but a finite one beyond the float range, such as
    // 1e39, still becomes an infinity.
    const float f = value && std::isfinite(*value) ? score_to_float(*value) : 0.0f;
    rows.push_back(hit_row(kModelId, key->as_string(), text_or_empty(hit, "name"), text_or_empty(hit, "topic"), f));
  }
  return rows;
}

// The carried model's own static id when it is one, so that a row never
// refers to the caller's text.
std::string_view static_model_id(std::string_view model_id) {
  const std::optional<std::size_t> position = model_position(model_id);
  return position ? models()[*position].id : model_id;
}

}  // namespace

float score_to_float(double score) {
  // The midpoint between the largest float and 2^128 rounds (to even) away
  // from the float range; below it the conversion is exact rounding.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (std::isnan(score)) return std::numeric_limits<float>::quiet_NaN();
  // Both bounds are tested before the cast, because converting a double outside the float range is
  // undefined behaviour.
  if (score >= kOverflow) return std::numeric_limits<float>::infinity();
  if (score <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(score);
}

const ReaderSeam& reader_seam() { return current_seam(); }

ReaderSeam install_reader_seam(ReaderSeam seam) {
  ReaderSeam replaced = std::exchange(current_seam(), std::move(seam));
  SearchCache& cache = search_cache();
  const std::lock_guard<std::mutex> lock(cache.mutex);
  cache.entry.reset();
  return replaced;
}

HitRow hit_row(std::string_view model_id, std::string_view key, std::string_view name, std::string_view topic,
               float score) {
  // The caller's values come first, with the key standing in for an empty name; they stay if the
  // catalogue lacks the model or the key.
  HitRow row{std::string(key), std::string(name.empty() ? key : name), std::string(topic), std::string(model_id),
             static_model_id(model_id), score};
  const IndexModel* entry = index_entry(model_id);
  if (entry == nullptr) return row;
  row.model_display = entry->display;
  for (const IndexTopic& t : entry->topics) {
    for (const IndexCap& cap : t.caps) {
      // The first capability with this key wins, and its name and topic replace the caller's.
      if (cap.id != key) continue;
      row.name = cap.name;
      row.topic = t.name;
      return row;
    }
  }
  return row;
}

std::vector<HitRow> search(std::string_view query, std::size_t limit) {
  // Only the start is trimmed, so "sum" and "sum " are cached as different queries.
  const std::string_view q = ov::uni::trim_start(query);
  if (q.empty()) return {};
  if (std::optional<std::vector<HitRow>> rows = cached_rows(q, limit)) return std::move(*rows);
  std::vector<HitRow> rows = rows_of_hits(reader_seam().capability_search(q, limit));
  // Sorting comes before the cut, so that the best rows survive if more than limit arrive; full
  // ties keep the order of the hits.
  std::stable_sort(rows.begin(), rows.end(), &hit_before);
  if (rows.size() > limit) rows.resize(limit);
  store_rows(q, limit, rows);
  return rows;
}

std::vector<HitRow> other_hits(const std::vector<HitRow>& rows, std::string_view model_id, std::string_view key) {
  std::vector<HitRow> others;
  for (const HitRow& row : rows) {
    // A row is left out only when both model and key match, so the same key under another model
    // stays.
    if (row.model_id != model_id || row.key != key) others.push_back(row);
  }
  return others;
}

}  // namespace tamsel
