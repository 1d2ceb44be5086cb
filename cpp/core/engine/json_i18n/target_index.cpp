/*
 * Hands out keys that are unique within a scope and keeps target texts by key and locale, all in
 * SQLite tables written in one open transaction. A key is claimed by inserting it into seen_keys,
 * whose primary key decides whether it is new; key_suffixes only remembers which number to try
 * next. The target texts form a separate store that dropping a scope does not touch. The
 * statements are prepared once and shared by all calls, so each use ends with a reset before the
 * next one binds.
 */
#include "json_i18n/target_index.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::json_i18n {

std::string target_scope(std::string_view locale) {
  return "target:" + std::string(locale);
}

TargetIndex::TargetIndex() {
  try {
    spool_.execute(
        "CREATE TABLE seen_keys (scope TEXT NOT NULL, key TEXT NOT NULL, "
        "PRIMARY KEY (scope, key)) WITHOUT ROWID");
    spool_.execute(
        "CREATE TABLE key_suffixes (scope TEXT NOT NULL, base_key TEXT NOT NULL, "
        "next_suffix INTEGER NOT NULL, PRIMARY KEY (scope, base_key)) WITHOUT ROWID");
    spool_.execute(
        "CREATE TABLE target_values (flat_key TEXT NOT NULL, locale TEXT NOT NULL, "
        "text TEXT NOT NULL, PRIMARY KEY (flat_key, locale)) WITHOUT ROWID");
    // One transaction for every write of the run; it is never committed.
    spool_.execute("BEGIN");
    // SQLite compiles a statement against the existing schema, so the tables must be created
    // before this point.
    insert_seen_ = spool_.prepare("INSERT INTO seen_keys (scope, key) VALUES (?, ?)");
    select_suffix_ =
        spool_.prepare("SELECT next_suffix FROM key_suffixes WHERE scope = ? AND base_key = ?");
    insert_suffix_ =
        spool_.prepare("INSERT INTO key_suffixes (scope, base_key, next_suffix) VALUES (?, ?, ?)");
    update_suffix_ =
        spool_.prepare("UPDATE key_suffixes SET next_suffix = ? WHERE scope = ? AND base_key = ?");
    store_target_ = spool_.prepare(
        "INSERT OR REPLACE INTO target_values (flat_key, locale, text) VALUES (?, ?, ?)");
    delete_seen_ = spool_.prepare("DELETE FROM seen_keys WHERE scope = ?");
    delete_suffixes_ = spool_.prepare("DELETE FROM key_suffixes WHERE scope = ?");
    select_targets_ = spool_.prepare("SELECT locale, text FROM target_values WHERE flat_key = ?");
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the closing is done
    // here. A second failure while closing is swallowed to let the first one reach the caller.
    try {
      close();
    } catch (...) {
    }
    throw;
  }
}

TargetIndex::~TargetIndex() {
  try {
    close();
  } catch (...) {
  }
}

// Leaves no prepared statement behind, so the other methods that use the index cannot be called
// afterwards.
void TargetIndex::close() {
  // Statements go before the connection, so that closing releases the database at once.
  insert_seen_ = {};
  select_suffix_ = {};
  insert_suffix_ = {};
  update_suffix_ = {};
  store_target_ = {};
  delete_seen_ = {};
  delete_suffixes_ = {};
  select_targets_ = {};
  spool_.close();
}

// Three times "a" in one scope gives "a", "a#2", "a#3". If a literal "a#2" came before the repeat,
// that candidate is refused and the loop moves on to "a#3".
std::string TargetIndex::unique_key(std::string_view scope, std::string_view flat_key) {
  auto reserve = [&](std::string_view key) {
    insert_seen_.bind_text(1, scope);
    insert_seen_.bind_text(2, key);
    bool inserted = insert_seen_.step_unless_constraint();
    // Needed after a refused insert as well, since the next candidate is bound to the same
    // statement.
    insert_seen_.reset();
    return inserted;
  };
  if (reserve(flat_key)) return std::string(flat_key);
  for (;;) {
    std::string candidate(flat_key);
    candidate += '#';
    // The number belongs to the flat key as given, so a literal "a#2" that meets a taken "a#2"
    // becomes "a#2#2".
    candidate += std::to_string(next_suffix(scope, flat_key));
    if (reserve(candidate)) return candidate;
  }
}

int64_t TargetIndex::next_suffix(std::string_view scope, std::string_view flat_key) {
  select_suffix_.bind_text(1, scope);
  select_suffix_.bind_text(2, flat_key);
  std::optional<int64_t> stored;
  if (select_suffix_.step()) {
    // An INTEGER column in SQLite can still hold another type, so the type is checked before the
    // value is read. The reset comes first because the throw leaves the method.
    if (select_suffix_.column_type(0) != SQLITE_INTEGER) {
      select_suffix_.reset();
      throw_error(ErrorCode::stored_suffix_not_integer);
    }
    stored = select_suffix_.column_int(0);
  }
  select_suffix_.reset();
  if (!stored) {
    insert_suffix_.bind_text(1, scope);
    insert_suffix_.bind_text(2, flat_key);
    // The bare key counts as the first use, so this call returns 2 and stores 3 for the next one.
    insert_suffix_.bind_int(3, 3);
    insert_suffix_.step();
    insert_suffix_.reset();
    return 2;
  }
  update_suffix_.bind_int(1, *stored + 1);
  update_suffix_.bind_text(2, scope);
  update_suffix_.bind_text(3, flat_key);
  update_suffix_.step();
  update_suffix_.reset();
  return *stored;
}

// A second text for the same key and locale replaces the first.
void TargetIndex::store_target(std::string_view key, std::string_view locale,
                               std::string_view text) {
  store_target_.bind_text(1, key);
  store_target_.bind_text(2, locale);
  store_target_.bind_text(3, text);
  store_target_.step();
  store_target_.reset();
}

// Both tables are cleared so that numbering starts afresh: with old counters left, the first
// repeat of a key could get "#4" instead of "#2".
void TargetIndex::drop_scope(std::string_view scope) {
  delete_seen_.bind_text(1, scope);
  delete_seen_.step();
  delete_seen_.reset();
  delete_suffixes_.bind_text(1, scope);
  delete_suffixes_.step();
  delete_suffixes_.reset();
}

void TargetIndex::targets_for(std::string_view key,
                              std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  select_targets_.bind_text(1, key);
  // Each row is copied into `out` before the next step, which invalidates the column texts. The
  // query sets no order, and a key without texts leaves `out` empty.
  while (select_targets_.step())
    out.emplace_back(select_targets_.column_text(0), select_targets_.column_text(1));
  select_targets_.reset();
}

}  // namespace pavix::json_i18n
