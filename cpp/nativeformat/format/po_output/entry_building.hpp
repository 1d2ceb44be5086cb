// A document as catalogue records: the header entry from the document's extensions, and the
// entries from its units, the plural forms of one message (and units sharing an entry
// index) put back together. The inverse of the PO reader's mapping: it reads the extension
// keys the reader stores (po_msgid, po_msgctxt, po_msgid_plural, po_entry_index, flags,
// references, po_previous, pavix_unit_id, gettext_index, po_comment_kind).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "po/header.hpp"
#include "po_output/entry.hpp"
#include "po_output/entry_index.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/entry_store.hpp"
#include "po_output/po_text.hpp"
#include "unit/status.hpp"
#include "unit/unit_record.hpp"
#include "unit_ids/keyed_hash.hpp"

namespace pavix::po_output {

using UnitList = std::vector<std::pair<std::string, unit::UnitRecord>>;

// Fields from "po_metadata_json" (or "property.x_po_metadata_json") in key order (text
// members of a JSON object; any other stored text gives none), then Content-Type,
// Content-Transfer-Encoding and (with a non-empty `language`) Language set in place or
// appended, then `unit_fields` (a gettext domain header unit's) set in place or appended, all
// but the two encoding fields, which the writer fixes; comment and previous lists from the
// "po_header_*" extensions split at line feeds, flags one a line, trimmed, empty lines
// skipped. Throws pavix::ValueError "PO metadata exceeds the 16777216-byte limit" for a
// larger stored text, "PO header exceeds the 65536-flag limit" past that many flags.
PoHeaderEntry build_po_header_entry(const TextMap& extensions,
                                    const std::optional<std::string>& language,
                                    const std::vector<TextPair>& unit_fields = {});

// The header's nplurals, read as the PO reader reads it (nplurals=0 counts as unknown).
using po::parse_plural_forms_header;

// The entries in the order their keys first appear. A unit joins the entry of its
// "po_entry_index", else, when it carries plural information or PO fields, of its id less a
// "[N]" suffix, else of its own id; a plural form at or past the header's nplurals is kept, for
// a catalogue's check to judge and as a unit of its own in TMX or XLIFF. Ids that merely end in
// "[N]" (array keys of other formats) stay entries of their own. With `repeated` = given_context,
// an entry whose msgctxt and msgid repeat an earlier entry's or the header's gets a msgctxt from
// the id of its first unit (unique_messages.hpp) and then the unit-id marker, since its msgid no
// longer names it; a catalogue needs this, a TMX or XLIFF file, whose units have ids, does not. The
// units are used up: their texts move into the entries and each record is emptied once read.
enum class RepeatedMessages { kept, given_context };
std::vector<PoEntry> build_po_entries(UnitList& units,
                                      const std::optional<std::string>& target_locale, PoMode mode,
                                      RepeatedMessages repeated = RepeatedMessages::kept);

// The distinct Plural-Forms the plural units of a catalogue carry (po/plural_rule.hpp), in the
// order first met: those of the forms that hold a translation, else (a catalogue whose plural
// forms hold none) those of the others. A form without a translation says nothing of the
// catalogue's counts: a document holding several languages' units, written one catalogue per
// locale, has forms of another language's messages without a translation for this one.
class CarriedPluralRules {
 public:
  // Notes the rule `record` (its target the translation written) carries, if any.
  void note(const unit::UnitRecord& record);
  const std::vector<std::string>& rules() const {
    return translated_.empty() ? untranslated_ : translated_;
  }

 private:
  std::vector<std::string> translated_;
  std::vector<std::string> untranslated_;
};

class UniqueMessages;

// The same entries made from units handed over one at a time, so that a caller converting a
// document's units as it goes never holds more than a few of them beside the entries, which
// are kept compactly (entry_store.hpp): a unit is placed when added and joins its entry kAhead
// units later (the slot of its key is fetched into the cache meanwhile). Failures are those of
// build_po_entries, in the same order; after one the builder is not used again.
class PoEntryBuilder {
 public:
  // `expected_units` sizes the key index and the entry list; more or fewer units are fine.
  PoEntryBuilder(std::optional<std::string> target_locale, PoMode mode, RepeatedMessages repeated,
                 std::size_t expected_units);
  PoEntryBuilder(const PoEntryBuilder&) = delete;
  PoEntryBuilder& operator=(const PoEntryBuilder&) = delete;
  ~PoEntryBuilder();

  // Adds the next unit in document order. The index keeps views of entry keys, which are
  // parts of the unit ids: `unit_id` must stay valid until `finish` returns.
  void add(std::string_view unit_id, unit::UnitRecord&& record);

  // The entries of every unit added, in the order their keys first appeared.
  PoEntryStore finish();

  // Refuse, naming the units, what msgfmt -c refuses (msgfmt_refusal): for a PO catalogue,
  // not for the TMX and XLIFF forms of one. The refusals are gathered as the units join their
  // entries, into msgfmt_refusals; a plural form at or past the count is the writer's check
  // to judge.
  void refuse_what_msgfmt_refuses() { msgfmt_checked_ = true; }
  // The refusals gathered so far, which the writer completes once the entries are placed.
  MsgfmtRefusals& msgfmt_refusals() { return refusals_; }
  // The Plural-Forms the units added carry.
  const CarriedPluralRules& plural_rules() const { return plural_rules_; }

  // Where a unit goes: the key of its entry (with its index hash), its plural index and
  // whether its id suffix groups it.
  struct UnitPlace {
    std::string_view key;
    std::uint32_t hash = 0;
    std::uint32_t plural_index = 0;
    bool grouped_by_suffix = false;
  };

 private:
  static constexpr std::size_t kAhead = 8;
  struct WaitingUnit {
    std::string_view unit_id;
    unit::UnitRecord record;
    UnitPlace place;
  };

  void join_entry(WaitingUnit& unit);

  std::optional<std::string> target_locale_;
  PoMode mode_;
  bool msgfmt_checked_ = false;
  MsgfmtRefusals refusals_;
  std::unique_ptr<UniqueMessages> unique_messages_;
  // Entry keys to entry numbers, in memory: every entry is held in memory until it is
  // written, so a key table on disk would bound nothing and cost a disk access per unit.
  EntryIndex entry_of_key_;
  std::deque<std::string> index_keys_;                      // keys made up for "po_entry_index"
  unit_ids::HashKey key_hash_ = unit_ids::draw_hash_key();  // of the messages in those keys
  CarriedPluralRules plural_rules_;
  PoEntryStore entries_;
  // The units placed but not yet joined, by their number modulo the ring's size.
  std::array<WaitingUnit, 2 * kAhead> waiting_;
  std::size_t added_ = 0;
  std::size_t joined_ = 0;
};

// How a unit joins an entry: the "po_entry_index" it names, whether its id's "[N]" suffix
// groups it (only units that are plural forms or carry PO fields), and its plural index (an
// explicit "gettext_index", else the suffix). Throws pavix::ValueError for an explicit index
// that is no number in the gettext range and for a plural unit's id index past that range.
struct PoUnitGrouping {
  const std::string* entry_index = nullptr;
  bool grouped_by_suffix = false;
  std::uint32_t plural_index = 0;
  std::optional<std::uint32_t> explicit_index;  // the "gettext_index" alone
  std::optional<std::uint32_t> suffix_index;    // the id's "[N]", when it groups the unit
};
PoUnitGrouping po_unit_grouping(std::string_view unit_id, const unit::UnitRecord& record);

// The key of the entry a unit naming an entry index joins: "po-entry-" and the index, then,
// for a unit that names its catalogue's msgid ("po_msgid"), a hash (keyed by `hash_key`) of
// its msgctxt and msgid. Units of several catalogues share entry numbers; the message keeps
// the entries of different messages apart.
std::string po_entry_index_key(const std::string& entry_index, const unit::UnitRecord& record,
                               const unit_ids::HashKey& hash_key);

// The entry the first unit of a message makes: context, msgid, comments, flags, references,
// previous lines, obsolete mark and the unit-id marker (with `unique_messages`, after giving a
// repeated message a context). Throws pavix::ValueError at an entry limit (entry_limits.hpp).
PoEntry new_po_entry(std::string_view unit_id, unit::UnitRecord& record, PoMode mode,
                     bool grouped_by_suffix, UniqueMessages* unique_messages);

// Adds a unit's translation to its entry (msgstr, or the form `plural_index`), its draft
// status as "fuzzy", the Plural-Forms it carries where the entry has none yet, and, for a unit
// that did not make the entry, comments it does not hold yet; `unit_id` names the form in a refusal
// (PoEntry::unit_ids). The record's target is moved out.
void add_unit_to_po_entry(PoEntry& entry, unit::UnitRecord& record, bool fresh,
                          std::uint32_t plural_index, std::string_view unit_id);

// The same, for a catalogue whose plural count and category indexes are known only once the
// last unit is read: a plural form is kept as a row (PoFormRow) that resolve_po_plural_forms
// places later.
void add_unit_to_po_entry_as_row(PoEntry& entry, unit::UnitRecord& record, bool fresh,
                                 const PoUnitGrouping& grouping, std::string_view unit_id);

// The gettext index of each plural category (by NativePluralCategory number), as the target
// locale's rules give them; a category without an index gives none.
using PluralCategoryIndexes = std::array<std::optional<std::uint32_t>, unit::kPluralCategoryCount>;

// Places an entry's form rows: every index of `category_indexes` below `plural_count` starts
// empty, form 0 takes the target of the unit that made the entry, then each row in arrival
// order sets the index it names (its explicit index, else its category's index, else its id
// suffix); a row naming none is left out. A row naming an index at or past the count is kept:
// a catalogue's check refuses it in a translated entry, an untranslated or fuzzy one (which
// msgfmt accepts with it) writes it, and TMX and XLIFF hold it as the unit it is, so a
// translation is never dropped unseen. A later row replaces an earlier one at the same index.
// Without rows the entry is left as it is.
void resolve_po_plural_forms(PoEntry& entry, std::optional<std::uint32_t> plural_count,
                             const PluralCategoryIndexes& category_indexes);

// Before an entry is written: empty plural forms at or past `plural_count` dropped (they hold
// no translation; one that holds text is kept for msgfmt's check to judge), msgid_plural
// defaulted to the msgid, missing forms below the highest (and, with a known count, below the
// count) filled with empty texts, since msgfmt wants one msgstr per form; the limits checked.
// Throws pavix::ValueError.
void complete_po_entry(PoEntry& entry, std::optional<std::uint32_t> plural_count);

}  // namespace pavix::po_output
