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

}  // namespace pavix::po_output
