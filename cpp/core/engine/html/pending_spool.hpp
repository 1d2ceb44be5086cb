// Units of a page that wait for their place in the output: kept on disk, in a private SQLite
// database of a fresh temporary directory ("pavix-html-import-..."), and handed back by
// ordinal range (body) or all at once (head). Closing removes the directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "html/element_units.hpp"
#include "pavix/io/sqlite_spool.hpp"

namespace pavix::html {

enum class SpoolCategory : int { body = 0, head_metadata = 1, head_item = 2 };

// The size the spool file may reach.
inline constexpr std::uint64_t kMaxSpoolBytes = 4294967296ULL;

class PendingSpool {
 public:
  PendingSpool();

  void add(std::int64_t ordinal, SpoolCategory category, const PageUnit& unit);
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
    void finish();
    PendingSpool* spool_;
    bool head_;
    std::int64_t start_, stop_;
    io::Statement* select_ = nullptr;
    std::int64_t handed_out_ = 0;
    bool started_ = false, done_ = false;
  };

  // Body units with ordinals in [start, stop), lowest first.
  Pop pop_body(std::int64_t start, std::int64_t stop) { return Pop(*this, false, start, stop); }
  // Head metadata units, then the other head units, each group lowest ordinal first.
  Pop pop_head() { return Pop(*this, true, 0, 0); }

  const std::string& directory() const { return spool_.directory(); }
  void close() {
    for (io::Statement* statement :
         {&insert_, &select_body_, &select_head_, &delete_body_, &delete_head_}) {
      *statement = io::Statement();
    }
    spool_.close();
  }

 private:
  io::SqliteSpool spool_;
  // Prepared once: a page may pop once per table cell.
  io::Statement insert_, select_body_, select_head_, delete_body_, delete_head_;
  std::int64_t size_ = 0;
};

// The payload of one unit and back.
std::string serialize_unit(const PageUnit& unit);
PageUnit deserialize_unit(std::string_view payload);

}  // namespace pavix::html
