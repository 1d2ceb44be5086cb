// The translations of a JSON i18n regeneration, spooled before the original is written: the
// target text of every unit for every locale slot, keyed by the unit's encoded JSON path, in
// a private SQLite database, so the writer finds each value's replacement with one probe and
// the document is read once and never held in memory. An unnamed scratch file holds the copy
// of the source locale's root member that missing locales are cloned from.
//
// Beside the texts the index remembers which units' paths the writer met, so a run can tell
// how many units of the document found no value in the original, and name a translated one:
// a translation the run could not place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pavix/io/sqlite_spool.hpp"
#include "pavix/io/temporary_file.hpp"
#include "regen/json_regen_writer.hpp"

namespace pavix::regen::json {

// The compact JSON text of the array of `path`'s components: no white space, each component
// a JSON string with the escapes of text::append_json_string. Fails with pavix::ValueError
// past kMaxJsonDepth components or kMaxCaptureChars characters of a component or of the
// result.
std::string encode_path(const std::vector<std::string>& path);

class ReplacementIndex final : public ReplacementLookup {
 public:
  // An empty index with `slots` locale slots. Throws pavix::OSError or io::SqliteError.
  explicit ReplacementIndex(std::size_t slots);
  ~ReplacementIndex() override;
  ReplacementIndex(const ReplacementIndex&) = delete;
  ReplacementIndex& operator=(const ReplacementIndex&) = delete;

  // Records the unit `unit_id` at `path` (already encoded) with its text per slot (none: no
  // text); a later unit at the same path replaces everything an earlier one recorded.
  void add(const std::string& path, const std::vector<std::optional<std::string>>& texts,
           const std::string& unit_id);

  const std::string* find(const std::vector<std::string>& path, std::size_t slot) override;

  // Units whose path no lookup has met so far.
  std::size_t unmet();
  // The id of the first unit, in the order added, with a text in some slot that no lookup of
  // that slot at its path found (no value of that locale there), or none.
  std::optional<std::string> first_unplaced();

  // A path that opens the scratch file of the source locale's root member.
  std::string source_root_path() const;

  // Closes the database. A second call does nothing.
  void close();

 private:
  std::size_t slots_;
  io::SqliteSpool spool_;
  io::ScratchFile source_root_;
  io::Statement forget_;
  io::Statement insert_;
  io::Statement note_unit_;
  io::Statement select_;
  io::Statement meet_;
  io::Statement place_;
  std::int64_t added_ = 0;
  std::string found_;
};

}  // namespace pavix::regen::json
