// The shared-string table of one XLSX regeneration. It may hold millions of entries, so it is
// never kept in memory: the first lookup streams "xl/sharedStrings.xml" into a private SQLite
// spool, and lookups go through a small least-recently-used cache.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "pavix/io/sqlite_spool.hpp"
#include "pavix/zip/archive.hpp"
#include "regen/xlsx_package.hpp"

namespace pavix::regen::xlsx {

// Throws ValueError "<label> exceeds Excel's 32767-character limit" for a text of more code
// points than a cell holds.
void validate_cell_text(std::string_view text, std::string_view label);

class SharedStringStore {
 public:
  // `entry` is the record of "xl/sharedStrings.xml", or nothing for a package without one.
  // Reads nothing yet.
  SharedStringStore(const zip::Archive& archive, std::optional<zip::Entry> entry, Poll poll);
  ~SharedStringStore();
  SharedStringStore(const SharedStringStore&) = delete;
  SharedStringStore& operator=(const SharedStringStore&) = delete;

  // The text of entry `index`; the empty text for a negative index or one without entry.
  // Loads the table on first use; a failed load closes the store and throws.
  std::string get(std::int64_t index);
  // Loads the table now, as the first lookup would.
  void ensure_loaded() { load(); }
  // Closes the spool; a second call does nothing.
  void close();

 private:
  void load();

  const zip::Archive& archive_;
  std::optional<zip::Entry> entry_;
  Poll poll_;
  std::unique_ptr<io::SqliteSpool> spool_;
  std::unique_ptr<io::Statement> lookup_;
  std::list<std::pair<std::int64_t, std::string>> recent_;  // most recently used last
  std::unordered_map<std::int64_t, decltype(recent_)::iterator> cached_;
  bool loaded_ = false;
};

}  // namespace pavix::regen::xlsx
