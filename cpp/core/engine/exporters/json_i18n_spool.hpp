// The units of one JSON i18n export in a private SQLite database: their texts, their targets
// for the locales being written and, for nested output, the tree of keys their paths build.
// A later unit always wins a conflict of keys, and a member keeps the place it got when it
// was first created. Rows come back flat in unit order, or nested in depth-first order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporters/json_i18n_output.hpp"
#include "pavix/io/sqlite_spool.hpp"

namespace pavix::exporters {

inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxPathComponentChars = 64 * 1048576;

struct SpooledUnit {
  std::string_view key;
  std::string_view source;
  std::optional<std::string_view> legacy_target;
  std::optional<std::string_view> default_target;
  // One entry per locale of the spool: the target's text, none without a target entry (an
  // entry without text holds an empty optional inside).
  std::vector<std::optional<std::optional<std::string_view>>> targets;
};

// Throws pavix::ValueError when `path` breaks a path limit.
void validate_json_path(const std::vector<std::string>& path);

// The unit id split at every ".".
std::vector<std::string> split_unit_key(std::string_view key);

class JsonExportSpool {
 public:
  JsonExportSpool(bool nested, std::vector<std::string> locales);
  JsonExportSpool(const JsonExportSpool&) = delete;
  JsonExportSpool& operator=(const JsonExportSpool&) = delete;

  // Stores a unit; with nested layout places it at `path` (validated first).
  void add(const SpooledUnit& unit, const std::vector<std::string>& path);

  // Commits what was added; called once before the first write.
  void finish();

  // Writes the file for `locale` (none: each unit's default target) into `writer`; `check`
  // runs before each member.
  void write(JsonObjectWriter& writer, bool nested, const std::optional<std::string>& locale,
             const std::function<void()>& check);

  void close();

 private:
  void assign_path(const std::vector<std::string>& path, std::int64_t unit_sequence);

  bool nested_;
  std::vector<std::string> locales_;
  io::SqliteSpool spool_;
  io::Statement insert_unit_;
  io::Statement insert_target_;
  io::Statement find_child_;
  io::Statement insert_node_;
  io::Statement make_value_;
  io::Statement make_branch_;
  io::Statement delete_descendants_;
  std::int64_t unit_sequence_ = 0;
  std::int64_t node_sequence_ = 0;
  bool finished_ = false;
};

}  // namespace pavix::exporters
