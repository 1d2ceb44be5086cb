// A small thread-safe least-recently-used cache of shared immutable values, bounded both in
// entries and in bytes, so callers' texts used as keys can never pin unbounded memory.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace pavix::messages {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
 public:
  // At most `max_entries` entries whose charges (given on insertion) add up to at most
  // `max_bytes`; the entries used longest ago give way first.
  LruCache(size_t max_entries, size_t max_bytes)
      : max_entries_(max_entries), max_bytes_(max_bytes) {}

  // The value of `key`, or null; a hit makes the entry the most recently used.
  std::shared_ptr<const Value> find(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->value;
  }

  // Stores `value` charged `bytes` and returns the value kept for `key`: the first one stored
  // when two callers computed it at once. A value dearer than the whole budget is returned
  // without being stored.
  std::shared_ptr<const Value> insert(const Key& key, std::shared_ptr<const Value> value,
                                      size_t bytes) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second->value;
    if (bytes > max_bytes_ || max_entries_ == 0) return value;
    order_.push_front(Entry{key, std::move(value), bytes});
    index_.emplace(order_.front().key, order_.begin());
    bytes_ += bytes;
    while (order_.size() > max_entries_ || bytes_ > max_bytes_) {
      bytes_ -= order_.back().bytes;
      index_.erase(order_.back().key);
      order_.pop_back();
    }
    return order_.front().value;
  }

  size_t size() {
    std::lock_guard lock(mutex_);
    return order_.size();
  }

  size_t bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  struct Entry {
    Key key;
    std::shared_ptr<const Value> value;
    size_t bytes;
  };
  size_t max_entries_;
  size_t max_bytes_;
  size_t bytes_ = 0;
  std::mutex mutex_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};

}  // namespace pavix::messages
