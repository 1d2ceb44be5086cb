// Catalogue records as TMX 1.4 or XLIFF 1.2 that keep everything a catalogue carries:
// message context, plural forms, flags, references, comments, previous lines, the header
// and unit ids, as TMX properties and notes or XLIFF contexts, property groups and notes, so
// that a conversion back to PO can rebuild the catalogue. One tu or trans-unit per plural
// form, with the id "po-<entry number>" or "po-<entry number>[<index>]". Output form and
// escaping are those of the generic XML writer (xml_output); throws OutputFailure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po_output/entry.hpp"
#include "xml_output/xml_markup.hpp"

namespace pavix::po_output {

// The locales written into the head and the variants; none is written as "und".
struct PoDocumentLocales {
  std::optional<std::string> source_locale;
  std::optional<std::string> target_locale;
};

// [0] for a singular entry; else 0 and the indexes of its plural forms, ascending.
std::vector<std::uint32_t> collect_plural_indexes(const PoEntry& entry);

struct PoFormTexts {
  std::string_view source;
  std::optional<std::string_view> target;
};

// Source and target of form `index`: gettext takes msgid (index 0) or msgid_plural, and the
// form's translation as target when not empty; target_as_source takes that translation as
// source when not empty, no target; auto and source take the gettext source, no target.
PoFormTexts select_po_plural_texts(const PoEntry& entry, std::uint32_t index, PoMode mode);

// The mode a document's entries are written in: the translations of its units are the
// caller's, so a catalogue read as a template (source mode, which reads no msgstr) writes
// those set since; target_as_source keeps its own texts.
PoMode document_output_mode(PoMode import_mode);

// A TMX variant needs a language: throws pavix::ValueError naming the unit when `locales`
// has no target locale and a form of `entry` has a translation to write, which would be lost.
void check_tmx_translations_have_locale(const PoEntry& entry, const PoDocumentLocales& locales,
                                        PoMode mode);

// <tmx version="1.4"><header ...> with the header fields and comment lists as props.
void write_tmx_header(xml_output::XmlMarkup& xml, const PoHeaderEntry& header,
                      const PoDocumentLocales& locales);
// The tu elements of one entry; returns how many were written.
std::size_t write_tmx_unit(xml_output::XmlMarkup& xml, const PoEntry& entry,
                           std::uint64_t entry_number, const PoDocumentLocales& locales,
                           PoMode mode);

// <xliff><file original="<target_path>" datatype="gettext" ...><header>... `target_path` is
// the path the caller named; bytes that are not UTF-8 become U+FFFD.
void write_xliff_file_header(xml_output::XmlMarkup& xml, std::string_view target_path,
                             const PoHeaderEntry& header, const PoDocumentLocales& locales);
// The trans-unit elements of one entry (in a group for a plural entry); returns the count.
std::size_t write_xliff_unit(xml_output::XmlMarkup& xml, const PoEntry& entry,
                             std::uint64_t entry_number, PoMode mode);

}  // namespace pavix::po_output
