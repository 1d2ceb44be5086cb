// The disk spool of one JSON i18n extraction run. It makes the flat key of every leaf unique
// within its scope ("source", or "target:" + locale), numbering repeats ("a", "a#2", "a#3",
// passing over numbers whose key is already taken), and stores target texts under their
// unique key and locale, so that target files of any size are matched to the source without
// being held in memory: the n-th occurrence of a flat key in a target meets the n-th
// occurrence in the source.
//
// Everything lives in a private SQLite database without a name (pavix/io/sqlite_spool.hpp),
// written in one transaction that is never committed; `close` (or destruction) frees it.
// Failures: io::SqliteError for any database failure (a constraint violation is handled
// only where keys are numbered), pavix::TypeError "int"
// for a suffix counter that is no integer. An index belongs to one run and takes no locks;
// it may be used from different threads one after another.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/io/sqlite_spool.hpp"

namespace pavix::json_i18n {

class TargetIndex {
 public:
  TargetIndex();
  ~TargetIndex();
  TargetIndex(const TargetIndex&) = delete;
  TargetIndex& operator=(const TargetIndex&) = delete;

  // The unique key of `flat_key` in `scope`, reserved there.
  std::string unique_key(std::string_view scope, std::string_view flat_key);
  // The next duplicate number of `flat_key` in `scope` (2 the first time).
  int64_t next_suffix(std::string_view scope, std::string_view flat_key);

  // Stores (or replaces) the target text of a unique key in `locale`.
  void store_target(std::string_view key, std::string_view locale, std::string_view text);
  // Drops the numbering state of a scope once its leaves are loaded; stored texts stay.
  void drop_scope(std::string_view scope);
  // The stored (locale, text) pairs of a unique key, in no particular order.
  void targets_for(std::string_view key, std::vector<std::pair<std::string, std::string>>& out);

  // Closes the database. A second call does nothing.
  void close();
  bool is_open() const { return spool_.is_open(); }

 private:
  io::SqliteSpool spool_;
  io::Statement insert_seen_;
  io::Statement select_suffix_;
  io::Statement insert_suffix_;
  io::Statement update_suffix_;
  io::Statement store_target_;
  io::Statement delete_seen_;
  io::Statement delete_suffixes_;
  io::Statement select_targets_;
};

// The scope of the leaves of one target locale: "target:" + locale.
std::string target_scope(std::string_view locale);
inline constexpr std::string_view kSourceScope = "source";

}  // namespace pavix::json_i18n
