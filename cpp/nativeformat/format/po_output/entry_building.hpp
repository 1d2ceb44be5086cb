// A document as catalogue records: the header entry from the document's extensions, and the
// entries from its units, the plural forms of one message (and units sharing an entry
// index) put back together. The inverse of the PO reader's mapping: it reads the extension
// keys the reader stores (po_msgid, po_msgctxt, po_msgid_plural, po_entry_index, flags,
// references, po_previous, pavix_unit_id, gettext_index, po_comment_kind).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "po/header.hpp"
#include "po_output/entry.hpp"
#include "po_output/po_text.hpp"
#include "unit/unit_record.hpp"

namespace pavix::po_output {

using UnitList = std::vector<std::pair<std::string, unit::UnitRecord>>;

// Fields from "po_metadata_json" (or "property.x_po_metadata_json") in key order, then
// Content-Type, Content-Transfer-Encoding and (with `language`) Language set in place or
// appended; comment, flag and previous lists from the "po_header_*" extensions split at line
// feeds. Throws pavix::ValueError "invalid po_metadata_json extension: <reason>".
PoHeaderEntry build_po_header_entry(const TextMap& extensions,
                                    const std::optional<std::string>& language);

// The header's nplurals, read as the PO reader reads it (nplurals=0 counts as unknown).
using po::parse_plural_forms_header;

// The entries in the order their keys first appear. A unit joins the entry of its
// "po_entry_index", else, when it carries plural information or PO fields, of its id less a
// "[N]" suffix, else of its own id; a plural index at or past `plural_count` drops a plural
// unit. Ids that merely end in "[N]" (array keys of other formats) stay entries of their own.
// With `repeated` = given_context, an entry whose msgctxt and msgid repeat an earlier entry's
// or the header's gets a msgctxt from the id of its first unit (unique_messages.hpp) and then
// the unit-id marker, since its msgid no longer names it; a catalogue needs this, a TMX or
// XLIFF file, whose units have ids, does not. The units are used up: their texts move into
// the entries and each record is emptied once read.
enum class RepeatedMessages { kept, given_context };
std::vector<PoEntry> build_po_entries(UnitList& units,
                                      const std::optional<std::string>& target_locale, PoMode mode,
                                      std::optional<std::uint32_t> plural_count,
                                      RepeatedMessages repeated = RepeatedMessages::kept);

class UniqueMessages;

// How a unit joins an entry: the "po_entry_index" it names, whether its id's "[N]" suffix
// groups it (only units that are plural forms or carry PO fields), and its plural index (an
// explicit "gettext_index", else the suffix). Throws pavix::ValueError for an explicit index
// that is no number in the gettext range and for a plural unit's id index past that range.
struct PoUnitGrouping {
  const std::string* entry_index = nullptr;
  bool grouped_by_suffix = false;
  std::uint32_t plural_index = 0;
};
PoUnitGrouping po_unit_grouping(const std::string& unit_id, const unit::UnitRecord& record);

// The entry the first unit of a message makes: context, msgid, comments, flags, references,
// previous lines, obsolete mark and the unit-id marker (with `unique_messages`, after giving a
// repeated message a context). Throws pavix::ValueError at an entry limit (entry_limits.hpp).
PoEntry new_po_entry(const std::string& unit_id, unit::UnitRecord& record, PoMode mode,
                     bool grouped_by_suffix, UniqueMessages* unique_messages);

// Adds a unit's translation to its entry (msgstr, or the form `plural_index`), its draft
// status as "fuzzy", and, for a unit that did not make the entry, comments it does not hold
// yet. The record's target is moved out.
void add_unit_to_po_entry(PoEntry& entry, unit::UnitRecord& record, bool fresh,
                          std::uint32_t plural_index,
                          const std::optional<std::string>& target_locale);

// Before an entry is written: plural forms at or past `plural_count` dropped, msgid_plural
// defaulted to the msgid, missing forms below the highest filled with empty texts, and the
// limits checked. Throws pavix::ValueError.
void complete_po_entry(PoEntry& entry, std::optional<std::uint32_t> plural_count);

}  // namespace pavix::po_output
