// A PO or POT catalogue read into units: one unit per singular entry; for a plural entry a
// base unit (form 0) and one unit per further form, in ascending index order: each msgstr[n]
// the entry writes, and each index below the header's nplurals it does not (an empty form). The
// first entry, when its msgid is empty, is the header: its fields become the document
// metadata and it gives no unit. When the first entry is a message, the first later live
// entry with an empty msgid and no msgctxt is the header (as the gettext tools and polib take
// it), found by a second reading of the catalogue before the first unit. Obsolete entries
// give no unit either and are not counted.
//
// Modes: gettext (msgid the source, a non-empty translation the target), source (msgid the
// source, no target, base and singular units new), target_as_source (a non-empty translation
// the source, else the msgid; no target). Unit ids: the msgid, or "po-" and the entry's
// number when the entry has a non-empty msgctxt or a msgid that XML 1.0 cannot carry; plural
// forms take the base unit's id and "[n]"; all made unique by a UnitIdIndex.
//
// Failures: those of the tokenizer, the id index and the plural rule (GettextPluralError for
// an unreadable Plural-Forms header or a rule index out of range, when the first plural entry
// needs its categories, naming the file, the entry's line and its unit). An entry gives all its
// units or none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "messages/plural_selection.hpp"
#include "po_extraction/entry_tokenizer.hpp"
#include "po_extraction/header_metadata.hpp"
#include "po_extraction/plural_categories.hpp"
#include "po_extraction/unit_id_index.hpp"

namespace pavix::po_extraction {

enum class ReadingMode : std::uint8_t { gettext, source, target_as_source };

enum class UnitStatus : std::uint8_t { new_unit, draft, translated };

struct UnitComment {
  std::string text;
  bool extracted;                          // else a translator comment
  std::optional<std::string> context_key;  // the msgctxt of an extracted comment, when not empty
};

struct UnitPlural {
  std::string variant;  // the msgid_plural
  std::optional<messages::Category> category;
  std::string index;  // the form index in decimal
};

struct PoUnit {
  std::string id;
  std::string source;
  std::optional<std::string> target;
  std::optional<UnitPlural> plural;
  UnitStatus status = UnitStatus::new_unit;
  std::vector<UnitComment> comments;
  std::vector<std::pair<std::string, std::string>> extensions;
};

// What the header gave, for the document metadata.
struct CatalogueHeader {
  HeaderFields fields;                       // empty when the first entry was no header
  std::optional<std::string> target_locale;  // the locale after the header's "Language"
  bool from_entry = false;                   // the header entry itself was read
  std::vector<std::string> translator_comments, extracted_comments, flags, previous;
};

class CatalogueUnits {
 public:
  CatalogueUnits(std::unique_ptr<io::ByteSource> source, std::string path, ReadingMode mode,
                 std::string source_locale, std::optional<std::string> target_locale,
                 TokenizerLimits limits = {});

  // How to read the catalogue's bytes once more from the start, for the header that stands
  // after other entries; without it only a first entry can be the header.
  void reopen_with(std::function<std::unique_ptr<io::ByteSource>()> reopen) {
    reopen_ = std::move(reopen);
  }

  // Appends the units of whole entries to `out` until it holds at least `max_units` units or
  // the catalogue ends; false when the catalogue is exhausted.
  bool read(std::vector<PoUnit>& out, std::size_t max_units);
  // The header, once the first entry has been read (also when it was no header).
  const std::optional<CatalogueHeader>& header() const { return header_; }

  // Releases the file and the id index (removing its spool); errors of the latter propagate.
  void close();
  UnitIdIndex& ids() { return ids_; }

 private:
  void read_header(const PoEntry* entry, HeaderFields fields);
  bool read_later_header();
  void add_units(PoEntry&& entry, std::vector<PoUnit>& out);
  // The category of form `index` of the plural message `entry` (unit `unit_id`); a rule that
  // cannot be used is refused naming the file, the entry's line and the unit.
  std::optional<messages::Category> category_of(const PoEntry& entry, const std::string& unit_id,
                                                const std::string& index);
  std::vector<std::pair<std::string, std::string>> extensions(const PoEntry& entry) const;

  PoEntryTokenizer tokenizer_;
  TokenizerLimits limits_;
  std::function<std::unique_ptr<io::ByteSource>()> reopen_;
  std::optional<std::uint64_t> header_ordinal_;  // place of a header after other entries
  std::uint64_t entries_read_ = 0;               // entries the tokenizer has given so far
  ReadingMode mode_;
  std::string source_locale_;
  std::optional<std::string> target_locale_;
  UnitIdIndex ids_;
  std::optional<CatalogueHeader> header_;
  std::optional<PluralCategoryTable> categories_;
  // The header's nplurals, read as the native PO reader reads it: the forms each plural
  // entry gives units for (collect_plural_indexes there).
  std::optional<std::uint32_t> nplurals_;
  // A template read for a target locale: its plural messages have the locale's forms, as the
  // native reader gives them (po/source.hpp).
  bool template_forms_ = false;
  std::uint64_t entry_index_ = 0;
  bool exhausted_ = false;
};

}  // namespace pavix::po_extraction
