// The PO data that a PO-derived TMX or XLIFF file keeps inside a unit: "x-po-*" properties
// (TMX prop, XLIFF context), the "x-pavix-unit-id" property, notes for comments and the
// restype that marks the gettext domain header. The record reader hands such units over as
// complex, with their XML as a fragment; this reads the fragment once, with the same XML
// tokenizer, so a conversion to PO can rebuild the entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po_output/entry.hpp"

namespace pavix::conversion {

struct UnitPoProperties {
  // Repeats kept; "fuzzy" left out when an XLIFF 1.2 unit confirms its translation
  // (approved="yes", or a target state that says it is done).
  std::vector<std::string> flags;
  std::vector<po_output::PoReference> references;
  std::vector<std::string> previous;
  std::vector<std::string> translator_comments;  // no repeats
  std::vector<std::string> extracted_comments;   // no repeats, none of the translator's
  std::optional<std::string> msgid;
  std::optional<std::string> msgctxt;  // "" is an empty context, not an absent one
  std::optional<std::string> msgid_plural;
  std::optional<std::string> entry_index;
  std::optional<std::string> metadata_json;
  std::optional<std::string> unit_id;
  std::optional<std::uint32_t> plural_index;
  bool gettext_domain_header = false;

  // True when the unit names a PO message of its own (msgid, context, plural text, entry
  // index, unit id or previous lines): such units, and those of a gettext plural group, are
  // grouped into plural entries by an "[N]" id suffix.
  bool carries_po_fields() const {
    return msgid || msgctxt || msgid_plural || entry_index || unit_id || plural_index ||
           !previous.empty();
  }
};

// Reads the fragment of one record (the unit element wrapped in a `pavix-fragment` element,
// UTF-8). Elements are matched by local name. A self-closing note, prop or context counts as
// one with empty text. Throws ValueError: malformed XML ("invalid XML: ..."), "cannot decode
// interchange text: ...", "cannot decode interchange CDATA: ...", the reference errors of
// xml/references.hpp, an attribute that cannot be decoded, and "interchange PO field contains
// U+XXXX, which is not permitted in XML 1.0" for a collected text.
UnitPoProperties collect_unit_po_properties(std::string_view fragment);

// The same for a record that may have no fragment: empty properties then.
inline UnitPoProperties collect_unit_po_properties(const std::optional<std::string>& fragment) {
  return fragment ? collect_unit_po_properties(std::string_view(*fragment)) : UnitPoProperties{};
}

}  // namespace pavix::conversion
