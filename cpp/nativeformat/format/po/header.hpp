// The PO header entry (the first entry, when its msgid is empty) as document metadata: its
// "Name: value" fields, the nplurals of "Plural-Forms", the JSON form that carries the
// fields to other readers and writers, and the document header a catalogue opens with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "po/entry.hpp"
#include "po/mode.hpp"
#include "po/text_split.hpp"
#include "unit/document_header.hpp"

namespace pavix::po {

// The value of the first field named "Plural-Forms" in any ASCII case ("plural-forms"), as
// the gettext tools find it; none without one.
const std::string* plural_forms_field(const std::vector<TextPair>& fields);

// nplurals of the Plural-Forms field (plural_forms_field): the value is split at every
// ";", each piece trimmed, and the first piece of the form "nplurals" [ws] "=" [ws]
// unsigned 32-bit decimal (optional "+") gives the number. A plural expression may end the
// value without a final ";". None when the field, such a piece or a usable number is
// missing; nplurals=0 names no form at all, so it counts as unknown too.
std::optional<std::uint32_t> parse_plural_forms_header(const std::vector<TextPair>& fields);

// The fields as one compact JSON object: sorted by key bytes, the last of repeated keys
// kept, standard escapes ("\b \f \n \r \t", "\u00xx" for other controls, "/" as it is).
// The texts are UTF-8, so encoding cannot fail.
std::string encode_po_metadata_json(const std::vector<TextPair>& fields);

// The pairs of a JSON object whose members are all strings, sorted by key bytes, the last
// of repeated keys kept. Throws pavix::ValueError "invalid PO metadata JSON: <what> at line
// <l> column <c>" for anything else.
std::vector<TextPair> decode_po_metadata_json(std::string_view json);

// The text members of a JSON object, sorted and kept as decode_po_metadata_json does, members
// of other kinds skipped; none at all for a text that is not a JSON object. Stored header
// data a user or another tool wrote is taken where it can be and never ends an export.
std::vector<TextPair> read_json_text_members(std::string_view json);

// The part of a locale before its first "-" or "_", ASCII lower-cased; empty for an empty
// locale or one that starts with a separator.
std::string locale_base_language(std::string_view locale);

// The document metadata of an opened catalogue: version "0.1", locales and languages by
// mode, the producing tool, no timestamp, and the PO extension keys.
using PoDocumentHeader = unit::ReaderHeader;

// What the header entry contributes; all empty for a catalogue without one.
struct PoHeaderEntryData {
  std::vector<TextPair> fields;  // in file order, repeats kept
  std::vector<std::string> translator_comments;
  std::vector<std::string> extracted_comments;
  std::vector<std::string> flags;
  std::vector<std::string> previous;
  // Where the header's msgstr stands (no line for a catalogue without a header), whether its
  // text ends in a line feed and whether it is empty (so is that of no header): a rewrite
  // that adds a field appends a string line to it.
  PoLineSpan msgstr_lines;
  bool msgstr_ends_line = false;
  bool msgstr_empty = true;
};

// The header entry's fields and comments (its references, msgctxt and plural forms are
// dropped).
PoHeaderEntryData take_po_header_entry(NativePoEntry&& header);

// The document header for a resolved `mode` (not auto) and the caller's locales: locales
// and languages by mode (a target locale the caller gives is kept in every mode: a template
// read for a language is that language's catalogue to be), "Language" and "X-Generator" from the
// fields, and the extensions "input_format", "po_import_mode", "po_metadata_json" (when there are
// fields) and the four "po_header_*" lists joined with line feeds (when not empty).
PoDocumentHeader build_po_document_header(const PoHeaderEntryData& header, PoMode mode,
                                          const std::optional<std::string>& source_locale,
                                          const std::optional<std::string>& target_locale);

}  // namespace pavix::po
