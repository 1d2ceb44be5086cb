/*
 * Hands out distinct ids by registering each one with its own counter, first in a hash map and,
 * past a bound, in a SQLite table holding the same pairs. unique() tries the preferred id through
 * insert(), then draws numbers from next_suffix() until a candidate is new. Whether spool_ is set
 * decides which store insert() and next_suffix() use.
 */
#include "po_extraction/unit_id_index.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::po_extraction {

// The statements are declared after the database, so they are also destroyed before it when
// close() was not called.
struct UnitIdIndex::Spool {
  io::SqliteSpool database;  // unnamed: a killed process leaves nothing in the temp folder
  io::Statement insert_new;
  io::Statement select_suffix;
  io::Statement update_suffix;

  void close() {
    // Statements go before the connection, so that closing releases the database at once.
    insert_new = {};
    select_suffix = {};
    update_suffix = {};
    database.close();
  }
};

UnitIdIndex::UnitIdIndex(std::size_t memory_count, std::size_t memory_bytes)
    : memory_count_(memory_count), memory_bytes_(memory_bytes) {}

UnitIdIndex::~UnitIdIndex() {
  // An exception must not leave a destructor; a caller that wants to see closing errors calls
  // close() first.
  try {
    close();
  } catch (...) {
  }
}

void UnitIdIndex::close() {
  // Taking the spool out first leaves the index empty even if closing it throws.
  std::unique_ptr<Spool> spool = std::move(spool_);
  ids_.clear();
  id_bytes_ = 0;
  if (spool) spool->close();
}

std::string UnitIdIndex::unique(std::string_view preferred) {
  if (insert(preferred)) return std::string(preferred);
  // With a and a#2 registered, another a draws 2, finds a#2 taken, draws 3 and returns a#3. The
  // counter moves on even for a refused candidate, so no number is tried twice.
  for (;;) {
    std::string candidate(preferred);
    candidate += '#';
    candidate += std::to_string(next_suffix(preferred));
    if (insert(candidate)) return candidate;
  }
}

bool UnitIdIndex::insert(std::string_view value) {
  if (!spool_) {
    std::string key(value);
    if (ids_.contains(key)) return false;
    // Duplicates have already returned, so a repeated id cannot cause a spill.
    if (ids_.size() < memory_count_ && id_bytes_ + value.size() <= memory_bytes_) {
      ids_.emplace(std::move(key), 2);
      id_bytes_ += value.size();
      return true;
    }
    spill();
  }
  io::Statement& insert = spool_->insert_new;
  insert.bind_text(1, value);
  // The primary key refuses a duplicate, so a constraint failure is the answer "already
  // registered" and no lookup is needed.
  const bool inserted = insert.step_unless_constraint();
  insert.reset();
  return inserted;
}

std::int64_t UnitIdIndex::next_suffix(std::string_view value) {
  if (!spool_) {
    auto found = ids_.find(std::string(value));
    if (found == ids_.end()) throw_error(ErrorCode::po_unit_id_base_lost);
    return found->second++;
  }
  io::Statement& select = spool_->select_suffix;
  select.bind_text(1, value);
  std::optional<std::int64_t> stored;
  if (select.step()) stored = select.column_int(0);
  select.reset();
  if (!stored) throw_error(ErrorCode::po_unit_id_base_lost);
  io::Statement& update = spool_->update_suffix;
  update.bind_int(1, *stored + 1);
  update.bind_text(2, value);
  update.step();
  update.reset();
  return *stored;
}

void UnitIdIndex::spill() {
  if (spool_) return;
  // A failure anywhere here destroys the new spool and leaves the ids in memory.
  auto spool = std::make_unique<Spool>();
  spool->database.execute(
      "CREATE TABLE ids (value TEXT PRIMARY KEY, next_suffix INTEGER NOT NULL) WITHOUT ROWID");
  // One transaction for every write of the run; it is never committed.
  spool->database.execute("BEGIN");
  {
    io::Statement move =
        spool->database.prepare("INSERT INTO ids (value, next_suffix) VALUES (?, ?)");
    for (const auto& [id, suffix] : ids_) {
      move.bind_text(1, id);
      move.bind_int(2, suffix);
      move.step();
      move.reset();
    }
  }
  spool->insert_new = spool->database.prepare("INSERT INTO ids (value, next_suffix) VALUES (?, 2)");
  spool->select_suffix = spool->database.prepare("SELECT next_suffix FROM ids WHERE value = ?");
  spool->update_suffix = spool->database.prepare("UPDATE ids SET next_suffix = ? WHERE value = ?");
  // Set only once the table is filled and all statements are prepared; until here ids_ remains the
  // valid store.
  spool_ = std::move(spool);
  ids_.clear();
  id_bytes_ = 0;
}

}  // namespace pavix::po_extraction
