// Units of a page that wait for their place in the output, handed back by ordinal range
// (body) or all at once (head). They are held in memory up to a budget; past it they go to a
// private SQLite database whose file has no name, so a page whose units all wait (one table
// cell around the whole page) still reads in bounded memory. A pop merges both by ordinal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "html/element_units.hpp"
#include "html/limits.hpp"
#include "pavix/io/sqlite_spool.hpp"

namespace pavix::html {

enum class SpoolCategory : int { body = 0, head_metadata = 1, head_item = 2 };

// What the units held in memory may take (estimated); the rest waits on disk.
inline constexpr std::size_t kPendingMemoryBytes = std::size_t{8} << 20;

class PendingSpool {
  // (category, ordinal): the order of a head pop, and of a body pop within its category.
  using Key = std::pair<int, std::int64_t>;

 public:
  explicit PendingSpool(std::size_t memory_budget = kPendingMemoryBytes);

  void add(std::int64_t ordinal, SpoolCategory category, PageUnit unit);
  // Body units waiting.
  std::int64_t body_size() const { return size_; }

  // A selection handed back row by row and deleted when it ends.
  class Pop {
   public:
    // The next unit of the selection; none at its end, when the selection is deleted.
    std::optional<PageUnit> next();

   private:
    friend class PendingSpool;
    Pop(PendingSpool& spool, bool head, std::int64_t start, std::int64_t stop);
    void step_disk();
    void finish();
    PendingSpool* spool_;
    bool head_;
    std::int64_t start_, stop_;
    io::Statement* select_ = nullptr;
    // The next row of the file, read ahead to be merged with the units in memory.
    std::optional<std::pair<Key, PageUnit>> disk_next_;
    std::int64_t handed_out_ = 0, handed_from_disk_ = 0;
    bool started_ = false, done_ = false;
  };

  // Body units with ordinals in [start, stop), lowest first.
  Pop pop_body(std::int64_t start, std::int64_t stop) { return Pop(*this, false, start, stop); }
  // Head metadata units, then the other head units, each group lowest ordinal first.
  Pop pop_head() { return Pop(*this, true, 0, 0); }

  void close() {
    memory_.clear();
    memory_bytes_ = 0;
    for (io::Statement* statement :
         {&insert_, &select_body_, &select_head_, &delete_body_, &delete_head_}) {
      *statement = io::Statement();
    }
    spool_.close();
  }

 private:
  struct Held {
    PageUnit unit;
    std::size_t bytes;
  };
  std::pair<Key, Key> bounds(bool head, std::int64_t start, std::int64_t stop) const;

  std::map<Key, Held> memory_;
  std::size_t memory_bytes_ = 0;
  std::size_t memory_budget_;
  std::int64_t disk_rows_ = 0;
  io::SqliteSpool spool_;
  // Prepared once: a page may pop once per table cell.
  io::Statement insert_, select_body_, select_head_, delete_body_, delete_head_;
  std::int64_t size_ = 0;
};

// The payload of one unit and back.
std::string serialize_unit(const PageUnit& unit);
PageUnit deserialize_unit(std::string_view payload);
// The memory a unit takes, estimated from its texts and records.
std::size_t held_bytes(const PageUnit& unit);

}  // namespace pavix::html
