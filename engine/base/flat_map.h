// A small map keyed by name, kept as a list of entries in the order the
// names were first inserted. For the handful of entries a procedure's inputs
// make, a scan of the list is cheaper than hashing, and building and freeing
// the map costs one allocation. Searched with string views as well as strings.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov {

// Whether two names are the same bytes. Names are a few bytes long, so they
// are compared here rather than through a call to memcmp.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

template <class T>
class FlatNameMap {
 public:
  using value_type = std::pair<std::string, T>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  FlatNameMap() = default;
  // A map of the given entries' storage (emptied first), as take_entries
  // leaves it: a map made often need not allocate each time.
  explicit FlatNameMap(std::vector<value_type> entries) : entries_(std::move(entries)) { entries_.clear(); }
  // The entries taken out, the map left empty.
  std::vector<value_type> take_entries() { return std::exchange(entries_, {}); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t n) { entries_.reserve(n); }
  void clear() { entries_.clear(); }

  iterator find(std::string_view name) { return begin() + index_of(name); }
  const_iterator find(std::string_view name) const { return begin() + index_of(name); }
  bool contains(std::string_view name) const { return index_of(name) != entries_.size(); }

  const T& at(std::string_view name) const {
    const_iterator it = find(name);
    if (it == end()) throw std::out_of_range("FlatNameMap::at");
    return it->second;
  }

  // Replaces the value of a name already present (keeping its place), else
  // appends the entry.
  template <class K, class V>
  std::pair<iterator, bool> insert_or_assign(K&& name, V&& value) {
    const std::size_t i = index_of(name);
    if (i != entries_.size()) {
      entries_[i].second = std::forward<V>(value);
      return {begin() + i, false};
    }
    entries_.emplace_back(std::forward<K>(name), std::forward<V>(value));
    return {end() - 1, true};
  }

  // Appends the entry unless the name is present (then nothing changes).
  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& name, V&& value) {
    const std::size_t i = index_of(name);
    if (i != entries_.size()) return {begin() + i, false};
    entries_.emplace_back(std::forward<K>(name), std::forward<V>(value));
    return {end() - 1, true};
  }

 private:
  std::size_t index_of(std::string_view name) const {
    std::size_t i = 0;
    for (; i < entries_.size(); ++i)
      if (same_name(entries_[i].first, name)) break;
    return i;
  }

  std::vector<value_type> entries_;
};

}  // namespace ov
