/*
 * Turns a stream of units into encoded entries numbered from 1, then decodes them again in that
 * order for the writer. StreamedPoEntries::add works out which entry a unit belongs to and keeps
 * the group being filled decoded in memory, while PoEntrySpool holds the encoded copy, first in a
 * deque and then, past the memory budget, in SQLite. A sequence number means the same entry in
 * either place, so callers never see the move. The pending entry may be newer than its spooled
 * copy, so it is flushed before another group takes its place and before a walk.
 */
#include "po_output/entry_spool.hpp"

#include <algorithm>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "po_output/entry_building.hpp"
#include "po_output/entry_encoding.hpp"
#include "po_output/entry_format_check.hpp"
#include "po_output/entry_limits.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/entry_unit_id.hpp"
#include "po_output/limits.hpp"
#include "po_output/unique_messages.hpp"

namespace pavix::po_output {
// The table has to exist before the statements that name it are prepared. Reads on this same
// connection see the rows of the open transaction, so nothing needs to be committed before find or
// load.
PoEntrySpool::Database::Database() {
  // One connection, one transaction: no file lock is taken and released per statement.
  spool.execute("PRAGMA locking_mode=EXCLUSIVE");
  // No index: a group key is found through the hashes held in memory and confirmed by its row.
  spool.execute(
      "CREATE TABLE entries (sequence INTEGER PRIMARY KEY, group_key TEXT, body BLOB NOT NULL)");
  insert = spool.prepare("INSERT INTO entries (sequence, group_key, body) VALUES (?, ?, ?)");
  find = spool.prepare("SELECT group_key FROM entries WHERE sequence = ?");
  load = spool.prepare("SELECT body FROM entries WHERE sequence = ?");
  update = spool.prepare("UPDATE entries SET body = ? WHERE sequence = ?");
  spool.execute("BEGIN");
}

PoEntrySpool::PoEntrySpool(std::size_t memory_budget) : memory_budget_(memory_budget) {}

PoEntrySpool::~PoEntrySpool() = default;

void PoEntrySpool::store_row(std::int64_t sequence,
                             const std::optional<std::string_view>& group_key,
                             std::string_view body) {
  io::Statement& insert = database_->insert;
  insert.bind_int(1, sequence);
  if (group_key) {
    insert.bind_text(2, *group_key);
  } else {
    insert.bind_null(2);
  }
  insert.bind_text(3, body);
  insert.step();
  insert.reset();
}

// Rows lie in the deque without gaps, so index i becomes sequence i + 1 and the numbers already
// handed out stay valid. The move goes one way: once database_ is set, insert adds no more rows to
// the deque.
void PoEntrySpool::move_to_disk() {
  database_ = std::make_unique<Database>();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    store_row(static_cast<std::int64_t>(i + 1),
              row.group_key ? std::optional<std::string_view>(*row.group_key) : std::nullopt,
              row.body);
  }
  rows_ = {};
}

std::int64_t PoEntrySpool::insert(const PoEntry& entry, std::optional<std::string_view> group_key) {
  check_po_entry_limits(entry);
  body_.clear();
  encode_po_entry(body_, entry);
  const std::int64_t sequence = last_sequence_ + 1;
  // Only the hash is kept here, so a match is a candidate that find_group still has to confirm
  // against the stored key.
  if (group_key) group_sequences_.emplace(std::hash<std::string_view>()(*group_key), sequence);
  if (database_) {
    store_row(sequence, group_key, body_);
  } else {
    Row& row = rows_.emplace_back();
    if (group_key) row.group_key.emplace(*group_key);
    row.body = body_;
    // A body of 1000 bytes under a 20-byte key counts as 1020 plus sizeof(Row). Reaching the
    // budget exactly keeps the rows in memory; one byte more moves them all, this one included.
    memory_bytes_ += row.body.size() + (group_key ? group_key->size() : 0) + sizeof(Row);
    if (memory_bytes_ > memory_budget_) move_to_disk();
  }
  last_sequence_ = sequence;
  return sequence;
}

// Two different keys may share a hash, say entries 3 and 7, so each candidate's stored key is
// compared in full until one matches. None means the key has not been filed yet.
std::optional<std::int64_t> PoEntrySpool::find_group(std::string_view group_key) {
  const auto [first, last] = group_sequences_.equal_range(std::hash<std::string_view>()(group_key));
  for (auto candidate = first; candidate != last; ++candidate) {
    bool same = false;
    if (database_) {
      io::Statement& find = database_->find;
      find.bind_int(1, candidate->second);
      same = find.step() && find.column_text(0) == group_key;
      // The key is compared before the reset, since SQLite's column text lasts only until then,
      // and the reset readies the statement for the next candidate.
      find.reset();
    } else {
      const Row& row = rows_[static_cast<std::size_t>(candidate->second - 1)];
      same = row.group_key && *row.group_key == group_key;
    }
    if (same) return candidate->second;
  }
  return std::nullopt;
}

PoEntry PoEntrySpool::load(std::int64_t sequence) {
  if (!database_) return decode_po_entry(rows_[static_cast<std::size_t>(sequence - 1)].body);
  io::Statement& load = database_->load;
  load.bind_int(1, sequence);
  if (!load.step()) throw_error(ErrorCode::po_entry_spool_lost_entry);
  PoEntry entry = decode_po_entry(load.column_text(0));
  load.reset();
  return entry;
}

void PoEntrySpool::update(std::int64_t sequence, const PoEntry& entry) {
  check_po_entry_limits(entry);
  body_.clear();
  encode_po_entry(body_, entry);
  if (!database_) {
    std::string& body = rows_[static_cast<std::size_t>(sequence - 1)].body;
    // Adding before subtracting, with the subtraction capped, keeps the unsigned total from
    // wrapping: 1000 held, a body going from 300 to 350 bytes, gives 1350 and then 1050. Growth
    // here moves nothing to disk; the next insert compares the total with the budget.
    memory_bytes_ += body_.size();
    memory_bytes_ -= std::min(memory_bytes_, body.size());
    body = body_;
    return;
  }
  io::Statement& update = database_->update;
  update.bind_text(1, body_);
  update.bind_int(2, sequence);
  update.step();
  update.reset();
}

// Each entry is decoded into a local copy, so what `visit` changes is not stored and another walk
// starts from the spooled state.
void PoEntrySpool::for_each(const std::function<void(PoEntry&)>& visit) {
  if (!database_) {
    for (const Row& row : rows_) {
      PoEntry entry = decode_po_entry(row.body);
      visit(entry);
    }
    return;
  }
  io::Statement rows = database_->spool.prepare("SELECT body FROM entries ORDER BY sequence");
  while (rows.step()) {
    PoEntry entry = decode_po_entry(rows.column_text(0));
    visit(entry);
  }
}

void PoEntrySpool::close() {
  rows_ = {};
  if (!database_) return;
  // SQLite does not fully close a connection that still has prepared statements, so these are let
  // go first.
  database_->insert = io::Statement();
  database_->find = io::Statement();
  database_->load = io::Statement();
  database_->update = io::Statement();
  database_->spool.close();
}

StreamedPoEntries::StreamedPoEntries(std::optional<std::string> target_locale, PoMode mode,
                                     std::size_t memory_budget, RepeatedMessages repeated)
    : target_locale_(std::move(target_locale)), mode_(mode), spool_(memory_budget) {
  if (repeated == RepeatedMessages::given_context)
    unique_messages_ = std::make_unique<UniqueMessages>(UniqueMessages::Storage::bounded);
}

// Defined here, where UniqueMessages is a complete type; the header only declares it, which is not
// enough for the unique_ptr to delete it.
StreamedPoEntries::~StreamedPoEntries() = default;

// Writes the pending entry back only if units joined it since it was last stored. pending_key_
// keeps its old text, so it means something only while pending_ is set.
void StreamedPoEntries::flush_pending() {
  if (pending_ && pending_changed_) spool_.update(pending_sequence_, *pending_);
  pending_.reset();
  pending_changed_ = false;
}

void StreamedPoEntries::add(const std::string& unit_id, unit::UnitRecord& record) {
  const PoUnitGrouping grouping = po_unit_grouping(unit_id, record);
  plural_rules_.note(record);
  const bool plural_unit = static_cast<bool>(record.plural);
  const bool suffix_names_form = grouping.grouped_by_suffix && plural_unit;
  // Plural units and units that name an entry index or group by their id suffix may meet
  // later units of the same entry; any other unit is an entry of its own.
  std::string key;
  if (grouping.entry_index) {
    key = po_entry_index_key(*grouping.entry_index, record, key_hash_);
  } else if (grouping.grouped_by_suffix) {
    // The id up to its last bracket is the group: "files[0]" and "files[1]" both give "files".
    key = unit_id.substr(0, unit_id.rfind('['));
  } else if (plural_unit) {
    key = unit_id;
  } else {
    flush_pending();
    PoEntry entry = new_po_entry(unit_id, record, mode_, false, unique_messages_.get());
    add_unit_to_po_entry_as_row(entry, record, true, grouping, unit_id);
    if (msgfmt_checked_) refusals_.check(entry, unit_id);
    spool_.insert(entry, std::nullopt);
    return;
  }
  check_po_field_size(key, "plural group ID");
  // Units that follow one another in a group change only the decoded entry; encoding and storing
  // wait for the flush, once for the whole run.
  if (pending_ && pending_key_ == key) {
    add_unit_to_po_entry_as_row(*pending_, record, false, grouping, unit_id);
    if (msgfmt_checked_) refusals_.check(*pending_, unit_id);
    pending_changed_ = true;
    return;
  }
  flush_pending();
  // A group may resume after other units. With a[0], b, a[1], entry 1 is stored for a[0] and entry
  // 2 for b; a[1] then finds entry 1 again, and a still comes out before b.
  if (const std::optional<std::int64_t> sequence = spool_.find_group(key)) {
    pending_ = spool_.load(*sequence);
    add_unit_to_po_entry_as_row(*pending_, record, false, grouping, unit_id);
    if (msgfmt_checked_) refusals_.check(*pending_, unit_id);
    pending_sequence_ = *sequence;
    pending_changed_ = true;
  } else {
    pending_ = new_po_entry(unit_id, record, mode_, suffix_names_form, unique_messages_.get());
    add_unit_to_po_entry_as_row(*pending_, record, true, grouping, unit_id);
    if (msgfmt_checked_) refusals_.check(*pending_, unit_id);
    // Stored at once, with its first unit only, so that its sequence marks where the group first
    // appeared. The spooled copy matches the pending one until another unit joins.
    pending_sequence_ = spool_.insert(*pending_, key);
    pending_changed_ = false;
  }
  pending_key_ = std::move(key);
}

void StreamedPoEntries::for_each(std::optional<std::uint32_t> plural_count,
                                 const PluralCategoryIndexes& category_indexes,
                                 const std::function<void(PoEntry&)>& visit, bool complete) {
  flush_pending();
  std::size_t given = 0;
  spool_.for_each([&](PoEntry& entry) {
    if (batch_check_ && given++ % kWriteOutBatchEntries == 0) batch_check_();
    // The order matters: forms are placed first, then moved to the catalogue's rule, then
    // completed, and the checks come last because they judge the forms as they will be written.
    resolve_po_plural_forms(entry, plural_count, category_indexes);
    if (catalogue_rule_) catalogue_rule_->place(entry, rule_refusals_);
    if (complete) {
      complete_po_entry(entry, plural_count);
      // Every form is in place, the empty ones written for msgfmt too.
      if (msgfmt_checked_) {
        const auto unit_of_form = [&](std::uint32_t index) {
          return po_entry_unit_id(entry, index);
        };
        refusals_.check(entry, unit_of_form);
        refusals_.check_plural_count(entry, plural_count, unit_of_form);
        check_po_entry_formats(entry, often_forms_, unit_of_form, refusals_);
      }
    }
    visit(entry);
  });
}

}  // namespace pavix::po_output
