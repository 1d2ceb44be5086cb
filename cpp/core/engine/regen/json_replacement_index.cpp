/*
 * Keeps the replacement texts in a temporary SQLite database and records which of them the writer
 * asked for. Units are added first under their encoded path; find then encodes the writer's path
 * in the same way, so both sides must use encode_path for the keys to match. Each lookup also
 * updates the met and placed marks, from which unmet and first_unplaced answer once writing is
 * over. The prepared statements are shared by all calls and are reset after each use.
 */
#include "regen/json_replacement_index.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/json_string.hpp"
#include "pavix/text/utf8.hpp"
#include "regen/limits.hpp"

namespace pavix::regen::json {

namespace {

// Characters, not bytes: a text of no more bytes than the limit is within it.
bool longer_than(std::string_view text, std::size_t characters) {
  return text.size() > characters && text::code_point_count(text) > characters;
}

}  // namespace

std::string encode_path(const std::vector<std::string>& path) {
  if (path.size() > kMaxJsonDepth) throw_error(ErrorCode::json_path_too_deep, kMaxJsonDepth);
  // The components "a" and "b" become ["a","b"], and an empty path becomes [].
  std::string encoded = "[";
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (longer_than(path[at], kMaxCaptureChars))
      throw_error(ErrorCode::json_path_component_too_long);
    if (at) encoded.push_back(',');
    pavix::text::append_json_string(encoded, path[at]);
  }
  encoded.push_back(']');
  // The test per component does not bound the whole: many components, or escapes that lengthen the
  // text, can still pass the limit.
  if (longer_than(encoded, kMaxCaptureChars)) throw_error(ErrorCode::json_encoded_path_too_long);
  return encoded;
}

ReplacementIndex::ReplacementIndex(std::size_t slots) : slots_(slots), spool_() {
  spool_.execute(
      "CREATE TABLE replacements (path TEXT NOT NULL, locale_slot INTEGER NOT NULL, "
      "text TEXT NOT NULL, placed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (path, locale_slot)) "
      "WITHOUT ROWID");
  spool_.execute(
      "CREATE TABLE units (path TEXT PRIMARY KEY, unit_id TEXT NOT NULL, "
      "translated INTEGER NOT NULL, added INTEGER NOT NULL, met INTEGER NOT NULL DEFAULT 0) "
      "WITHOUT ROWID");
  // One transaction for the whole run, never committed: the spool is thrown away.
  spool_.execute("BEGIN");
  forget_ = spool_.prepare("DELETE FROM replacements WHERE path = ?");
  insert_ = spool_.prepare("INSERT INTO replacements (path, locale_slot, text) VALUES (?, ?, ?)");
  // On a repeated path the existing row takes the new unit id but keeps its `added` number, and so
  // its place in the order.
  note_unit_ = spool_.prepare(
      "INSERT INTO units (path, unit_id, translated, added) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (path) DO UPDATE SET unit_id = excluded.unit_id, "
      "translated = excluded.translated");
  select_ = spool_.prepare("SELECT text FROM replacements WHERE path = ? AND locale_slot = ?");
  meet_ = spool_.prepare("UPDATE units SET met = 1 WHERE path = ? AND met = 0");
  place_ = spool_.prepare(
      "UPDATE replacements SET placed = 1 WHERE path = ? AND locale_slot = ? AND placed = 0");
}

// A destructor must not let an exception out, as that would end the process, so errors from
// closing are dropped here. Call close directly to see them.
ReplacementIndex::~ReplacementIndex() {
  try {
    close();
  } catch (...) {
  }
}

void ReplacementIndex::add(const std::string& path,
                           const std::vector<std::optional<std::string>>& texts,
                           const std::string& unit_id) {
  // Old rows go first: a later unit with a text for slot 0 only would otherwise leave the earlier
  // unit's text in slot 1.
  forget_.bind_text(1, path);
  forget_.step();
  forget_.reset();
  bool translated = false;
  for (std::size_t slot = 0; slot < texts.size() && slot < slots_; ++slot)
    translated = translated || texts[slot].has_value();
  note_unit_.bind_text(1, path);
  note_unit_.bind_text(2, unit_id);
  note_unit_.bind_int(3, translated ? 1 : 0);
  // The number rises even when the path is a repeat. Gaps do no harm, as only the order is used.
  note_unit_.bind_int(4, added_++);
  note_unit_.step();
  note_unit_.reset();
  for (std::size_t slot = 0; slot < texts.size() && slot < slots_; ++slot) {
    // A slot without a text gets no row, so find returns null and the writer keeps the original
    // value.
    if (!texts[slot]) continue;
    insert_.bind_text(1, path);
    insert_.bind_int(2, static_cast<int64_t>(slot));
    insert_.bind_text(3, *texts[slot]);
    insert_.step();
    insert_.reset();
  }
}

const std::string* ReplacementIndex::find(const std::vector<std::string>& path, std::size_t slot) {
  if (slot >= slots_) throw_error(ErrorCode::json_replacement_unknown_locale_slot);
  const std::string encoded = encode_path(path);
  // The unit counts as met as soon as its path is looked up, for whichever slot and whether or not
  // that slot has a text.
  meet_.bind_text(1, encoded);
  meet_.step();
  meet_.reset();
  select_.bind_text(1, encoded);
  select_.bind_int(2, static_cast<int64_t>(slot));
  const bool found = select_.step();
  // The text is copied before the reset, because SQLite's column memory does not outlive it. The
  // next successful find overwrites the copy, which limits how long the returned pointer is good.
  if (found) found_.assign(select_.column_text(0));
  select_.reset();
  if (found) {
    place_.bind_text(1, encoded);
    place_.bind_int(2, static_cast<int64_t>(slot));
    place_.step();
    place_.reset();
  }
  return found ? &found_ : nullptr;
}

std::size_t ReplacementIndex::unmet() {
  io::Statement count = spool_.prepare("SELECT count(*) FROM units WHERE met = 0");
  count.step();
  return static_cast<std::size_t>(count.column_int(0));
}

std::optional<std::string> ReplacementIndex::first_unplaced() {
  // A translation is placed when its locale's value at its path was written: the unit named
  // is the one whose text for some locale found no such value.
  io::Statement first = spool_.prepare(
      "SELECT unit_id FROM units WHERE EXISTS (SELECT 1 FROM replacements WHERE "
      "replacements.path = units.path AND placed = 0) ORDER BY added LIMIT 1");
  // A unit with texts for slots 0 and 1 is still returned when only slot 0 was looked up, since
  // the row of slot 1 remains unplaced.
  if (!first.step()) return std::nullopt;
  return std::string(first.column_text(0));
}

std::string ReplacementIndex::source_root_path() const {
  return source_root_.path();
}

void ReplacementIndex::close() {
  if (!spool_.is_open()) return;
  // The statements are released before the database, since SQLite does not fully close a
  // connection that still has unfinalized ones.
  forget_ = io::Statement();
  insert_ = io::Statement();
  note_unit_ = io::Statement();
  select_ = io::Statement();
  meet_ = io::Statement();
  place_ = io::Statement();
  spool_.close();
}

}  // namespace pavix::regen::json
