// The catalogue records the PO writer and the PO-derived TMX and XLIFF writers take: one
// header entry per file and the entries in output order. Built from a document's units by
// entry_building.hpp; plain values owned by the export that builds them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "po/mode.hpp"

namespace pavix::po_output {

using TextPair = std::pair<std::string, std::string>;

// A "#:" reference: the path and the line number text (empty: no line number).
struct PoReference {
  std::string path;
  std::string line;
  bool operator==(const PoReference&) const = default;
};

struct PoHeaderEntry {
  std::vector<TextPair> fields;  // "Key: value" lines, in order
  std::vector<std::string> translator_comments;
  std::vector<std::string> extracted_comments;
  std::vector<std::string> flags;
  std::vector<std::string> previous;
  bool stored_fields = false;  // the document's stored metadata gave at least one field
  bool operator==(const PoHeaderEntry&) const = default;
};

// What one unit of a plural entry says of its form, kept until the catalogue's plural count
// and category indexes are known (the header is complete only after the last unit).
struct PoFormRow {
  std::optional<std::uint32_t> explicit_index;  // "gettext_index"
  std::optional<std::uint8_t> category;         // the unit's plural category, as a number
  std::optional<std::uint32_t> suffix_index;    // the "[N]" of its id
  std::string target;
  bool made_entry = false;  // the unit that made the entry: its target is the base of form 0
  std::string unit_id;      // of the unit, to name it in a refusal
  bool operator==(const PoFormRow&) const = default;
};

struct PoEntry {
  std::optional<std::string> msgctxt;  // absent and empty differ
  std::string msgid;
  std::string msgid_plural;                           // empty: a singular entry
  std::string msgstr;                                 // the translation of a singular entry
  std::map<std::uint32_t, std::string> plural_forms;  // msgstr[n], ascending
  std::vector<PoFormRow> form_rows;  // unresolved forms, in arrival order (streamed export)
  // The Plural-Forms its forms' indexes follow, as its units carry it (po/plural_rule.hpp);
  // none where they carry none.
  std::optional<std::string> plural_rule;
  // The unit of each form (0 for a singular entry) whose id is not the one po_entry_unit_id
  // gives (a reader's "po-N" under a msgctxt), to name it in a refusal.
  std::map<std::uint32_t, std::string> unit_ids;
  std::vector<std::string> translator_comments;
  std::vector<std::string> extracted_comments;  // may hold the unit-id marker
  std::vector<PoReference> references;
  std::vector<std::string> flags;  // "fuzzy" first when present
  std::vector<std::string> previous;
  bool obsolete = false;  // written as "#~ " lines
  bool operator==(const PoEntry&) const = default;
};

// How entry texts become unit texts in PO-derived output (and which text is the msgid when a
// unit carries no PO fields): the PO reader's modes and their names.
using po::parse_po_mode;
using po::PoMode;

}  // namespace pavix::po_output
