// The entries of one catalogue on disk while its units stream in: each entry is stored as it
// is made and read back one at a time in the order entries first appeared, so memory holds
// one entry whatever the size of the document. Entries that later units may join (plural
// messages, units sharing an entry index) are filed under their group key; the rest have
// none and never meet another entry. The database is the shared spool helper's: a file
// without a name, freed on every exit path.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pavix/io/sqlite_spool.hpp"
#include "po_output/entry.hpp"
#include "po_output/entry_building.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/plural_rule_placement.hpp"
#include "unit/unit_record.hpp"

namespace pavix::po_output {

class UniqueMessages;

// Bytes of encoded entries held in memory before they move into the database.
inline constexpr std::size_t kPoSpoolMemoryBytes = 512 * 1048576;

class PoEntrySpool {
 public:
  explicit PoEntrySpool(std::size_t memory_budget = kPoSpoolMemoryBytes);
  PoEntrySpool(const PoEntrySpool&) = delete;
  PoEntrySpool& operator=(const PoEntrySpool&) = delete;
  ~PoEntrySpool();

  // Files `entry` after every entry stored so far. Returns its sequence number.
  std::int64_t insert(const PoEntry& entry, std::optional<std::string_view> group_key);
  std::optional<std::int64_t> find_group(std::string_view group_key);
  PoEntry load(std::int64_t sequence);
  void update(std::int64_t sequence, const PoEntry& entry);

  // Each entry in sequence order; `visit` may change the entry it is given.
  void for_each(const std::function<void(PoEntry&)>& visit);

  void close();

 private:
  // The database the entries move into once memory holds more than the budget.
  struct Database {
    Database();
    io::SqliteSpool spool;
    io::Statement insert;
    io::Statement find;
    io::Statement load;
    io::Statement update;
  };
  struct Row {
    std::optional<std::string> group_key;
    std::string body;
  };

  void store_row(std::int64_t sequence, const std::optional<std::string_view>& group_key,
                 std::string_view body);
  // Moves the rows held in memory into a new database.
  void move_to_disk();

  std::size_t memory_budget_;
  std::size_t memory_bytes_ = 0;
  // By sequence - 1, until the database is made. A deque grows without moving what it holds,
  // so it never needs room for its rows twice over.
  std::deque<Row> rows_;
  std::unique_ptr<Database> database_;
  std::string body_;  // the encoding buffer, reused
  // Hash of each group key to the entries filed under it: eight bytes a group in memory
  // instead of a disk lookup per unit, which most keys (seen once) would miss.
  std::unordered_multimap<std::size_t, std::int64_t> group_sequences_;
  std::int64_t last_sequence_ = 0;
};

// The entries a stream of units makes, spooled: `add` takes units in document order (header
// units already folded away), `for_each` gives the finished entries. A group's entry is kept
// in memory while its units follow one another, as a plural message's forms do.
class StreamedPoEntries {
 public:
  // `repeated` as in build_po_entries: a catalogue gives a repeated message a context, the
  // catalogue-keeping TMX and XLIFF keep it as it is.
  StreamedPoEntries(std::optional<std::string> target_locale, PoMode mode,
                    std::size_t memory_budget = kPoSpoolMemoryBytes,
                    RepeatedMessages repeated = RepeatedMessages::given_context);
  ~StreamedPoEntries();

  void add(const std::string& unit_id, unit::UnitRecord& record);

  // As PoEntryBuilder::refuse_what_msgfmt_refuses: the refusals are gathered as the units come
  // and the entries are written out, and thrown by refuse_gathered.
  void refuse_what_msgfmt_refuses() { msgfmt_checked_ = true; }
  // The forms of the catalogue's plural messages msgfmt checks strictly (often_plural_forms),
  // for the format check of each entry once its forms are placed.
  void judge_formats_by(std::vector<bool> often) { often_forms_ = std::move(often); }
  // The catalogue's plural rule, to which for_each moves the forms of each entry made under
  // another (kept, it must outlive the walks).
  void place_forms_by(const CataloguePluralRule& rule) { catalogue_rule_ = &rule; }
  // The Plural-Forms the units added carry.
  const CarriedPluralRules& plural_rules() const { return plural_rules_; }
  // Throws one error naming `file` and every unit refused so far (for its plural rule first,
  // then for what msgfmt refuses); returns when none was. `obsolete`: the catalogue's obsolete
  // entries, which msgfmt refuses holding U+0004 too.
  void refuse_gathered(std::string_view file, const std::vector<PoEntry>& obsolete) {
    if (catalogue_rule_) rule_refusals_.throw_if_any(file, catalogue_rule_->rule());
    if (msgfmt_checked_) refuse_obsolete_entries(obsolete, refusals_);
    refusals_.throw_if_any(file);
  }

  // Places each entry's plural forms (resolve_po_plural_forms, then place_forms_by's rule) and,
  // with `complete`, completes it for `plural_count` (complete_po_entry) before `visit` sees
  // it. May be called again: the spool is read afresh each time.
  void for_each(std::optional<std::uint32_t> plural_count,
                const PluralCategoryIndexes& category_indexes,
                const std::function<void(PoEntry&)>& visit, bool complete = true);

  // `check` runs before the first entry `for_each` gives and after every kWriteOutBatchEntries
  // more; it ends the walk by throwing (Ctrl-C, a cancelled run). The write-out runs without
  // the interpreter lock, so this is where it learns that it should stop.
  void check_between_batches(std::function<void()> check) { batch_check_ = std::move(check); }

  void close() { spool_.close(); }

 private:
  void flush_pending();

  std::optional<std::string> target_locale_;
  PoMode mode_;
  bool msgfmt_checked_ = false;
  std::vector<bool> often_forms_;
  MsgfmtRefusals refusals_;
  const CataloguePluralRule* catalogue_rule_ = nullptr;
  PluralRuleRefusals rule_refusals_;
  CarriedPluralRules plural_rules_;
  unit_ids::HashKey key_hash_ = unit_ids::draw_hash_key();  // of the messages in entry keys
  PoEntrySpool spool_;
  std::unique_ptr<UniqueMessages> unique_messages_;
  // The group entry being filled (already in the spool, with the units before the last one
  // when `pending_changed_`): its key and sequence.
  std::optional<PoEntry> pending_;
  std::string pending_key_;
  std::int64_t pending_sequence_ = 0;
  bool pending_changed_ = false;
  std::function<void()> batch_check_;
};

}  // namespace pavix::po_output
