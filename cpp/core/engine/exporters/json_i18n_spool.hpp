// The units of one JSON i18n export in a private SQLite database: their texts, their targets
// for the locales being written and, for nested output, the tree of keys their paths build.
// Two units at the same path: the later one's text wins, the member keeping the place it got
// when it was first created. A path running through another unit's text is refused: a JSON
// member is either a text or an object, and keeping one of them would drop the other unit. Rows
// come back flat in unit order, or nested in depth-first order. Units and the tree are held in
// memory while they fit a budget, which is what makes nested output of a common document about as
// fast as encoding a dict; past it they move into the database once and stay there, so a document
// of any size is written in bounded memory.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exporters/json_i18n_memory_tree.hpp"
#include "exporters/json_i18n_output.hpp"
#include "exporters/limits.hpp"
#include "pavix/io/sqlite_spool.hpp"

namespace pavix::exporters {

struct SpooledUnit {
  std::string_view key;
  std::string_view source;
  std::optional<std::string_view> legacy_target;
  std::optional<std::string_view> default_target;
  // One entry per locale of the spool: the target's text, none without a target entry (an
  // entry without text holds an empty optional inside).
  std::vector<std::optional<std::optional<std::string_view>>> targets;
};

// Whether some member value of the unit can be its source: the default target, the legacy
// target or a target entry among the first `locale_count` is empty or absent. A translated
// document mostly has none, and its sources then need not be kept at all.
bool needs_source(const SpooledUnit& unit, std::size_t locale_count);

// The member value of `unit` in the file of `locale` (the index of its text in `targets`, as
// the writers' rule picks it for each locale; none: the file of each unit's default target):
// that text when it has any, else the source. A unit without targets reads as its source.
std::string_view member_value(const SpooledUnit& unit, std::optional<std::size_t> locale);

// Throws pavix::ValueError when `path` breaks a path limit.
void validate_json_path(const std::vector<std::string_view>& path);

// Throws pavix::ValueError naming the unit `key` and the unit at `other` (its key path joined
// with ".") whose key paths cannot both be members of one nested file.
[[noreturn]] void refuse_key_clash(std::string_view key, const std::vector<std::string>& other);

// The unit id split at every "." into `parts`, viewing `key`.
void split_unit_key(std::string_view key, std::vector<std::string_view>& parts);

// Bytes of units and nodes held in memory before they move into the database.
inline constexpr std::size_t kJsonSpoolMemoryBytes = 512 * 1048576;

class JsonExportSpool {
 public:
  JsonExportSpool(bool nested, std::vector<std::string> locales,
                  std::size_t memory_budget = kJsonSpoolMemoryBytes);
  JsonExportSpool(const JsonExportSpool&) = delete;
  JsonExportSpool& operator=(const JsonExportSpool&) = delete;

  // Stores a unit; with nested layout places it at `path` (validated first).
  void add(const SpooledUnit& unit, const std::vector<std::string_view>& path);

  // Commits what was added; called once before the first write.
  void finish();

  // Writes the file for `locale` (none: each unit's default target) into `writer`; `check`
  // runs before each member.
  void write(JsonObjectWriter& writer, bool nested, const std::optional<std::string>& locale,
             const std::function<void()>& check);

  void close();

 private:
  void assign_path(const std::vector<std::string_view>& path, std::int64_t unit_sequence,
                   std::string_view key);
  // Moves what memory holds into the database; later units go there directly.
  void spill();
  void insert_unit_row(std::int64_t sequence, const SpooledUnit& unit);

  bool nested_;
  std::vector<std::string> locales_;
  io::SqliteSpool spool_;
  io::Statement insert_unit_;
  io::Statement insert_target_;
  io::Statement find_child_;
  io::Statement insert_node_;
  io::Statement make_value_;
  std::int64_t unit_sequence_ = 0;
  std::int64_t node_sequence_ = 0;
  bool finished_ = false;
  std::size_t memory_budget_;
  std::optional<JsonMemoryTree> memory_;  // none once moved into the database
};

}  // namespace pavix::exporters
