/*
 * Converts a PO catalogue by passing the PO reader's records to the interchange writers in one
 * loop. The source is opened and its header checked before the output file is created; each entry
 * is then read, converted, checked and written before the next is read. The end tags written here
 * must match the elements the header writers leave open. The commit comes after the last write,
 * and an exception on the way skips it.
 */
#include "conversion/po_to_xml.hpp"

#include "file_output/buffered_file.hpp"
#include "po/source.hpp"
#include "po_output/entry_xml_check.hpp"
#include "po_output/interchange_writer.hpp"
#include "xml_output/xml_markup.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::conversion {
namespace {

// Takes the texts by move, so the entry that was read is spent afterwards.
po_output::PoEntry entry_for_output(po::NativePoEntry&& read) {
  po_output::PoEntry entry;
  entry.msgctxt = std::move(read.msgctxt);
  entry.msgid = std::move(read.msgid);
  entry.msgid_plural = std::move(read.msgid_plural);
  entry.msgstr = std::move(read.msgstr);
  entry.plural_forms = std::move(read.plural_forms);
  entry.translator_comments = std::move(read.translator_comments);
  entry.extracted_comments = std::move(read.extracted_comments);
  entry.references.reserve(read.references.size());
  // The reader and the writer have reference types of their own, so the parts are moved over one
  // by one.
  for (po::PoReference& reference : read.references) {
    entry.references.push_back({std::move(reference.path), std::move(reference.line)});
  }
  entry.flags = std::move(read.flags);
  entry.previous = std::move(read.previous);
  return entry;
}

// Copies, which leaves the source's own header intact while entries are still read from it. Values
// are matched by position, and the four line lists have the same type in PoHeaderEntry, so
// swapping two of them would still compile.
po_output::PoHeaderEntry header_for_output(const po::PoHeaderEntryData& data) {
  return {data.fields, data.translator_comments, data.extracted_comments, data.flags,
          data.previous};
}

// An empty locale names no language: the head then says "und".
std::optional<std::string> named_locale(const std::optional<std::string>& locale) {
  if (!locale || locale->empty()) return std::nullopt;
  return locale;
}

// The header's texts and the locales the head carries, before anything is written.
void check_head_xml_chars(const po_output::PoHeaderEntry& header,
                          const po_output::PoDocumentLocales& locales) {
  for (const auto& [key, value] : header.fields) {
    xml_output::check_xml10_chars(key, "PO metadata key");
    xml_output::check_xml10_chars(value, "PO metadata value");
  }
  for (const auto* list :
       {&header.translator_comments, &header.extracted_comments, &header.flags, &header.previous}) {
    for (const std::string& line : *list) xml_output::check_xml10_chars(line, "PO header comment");
  }
  if (locales.source_locale) {
    xml_output::check_xml10_chars(*locales.source_locale, "PO source locale");
  }
  if (locales.target_locale) {
    xml_output::check_xml10_chars(*locales.target_locale, "PO target locale");
  }
}

}  // namespace

std::uint64_t convert_po_to_xml(const PoToXmlRequest& request) {
  std::unique_ptr<po::PoSource> source = po::open_po_source(
      request.source_path, request.source_language, request.target_language, request.mode);
  const po_output::PoHeaderEntry header = header_for_output(source->header);
  const po_output::PoDocumentLocales locales{named_locale(source->document.source_locale),
                                             named_locale(source->document.target_locale)};
  check_head_xml_chars(header, locales);

  file_output::BufferedFile file(request.target_path);
  xml_output::XmlMarkup xml(file);
  xml.declaration();
  const bool xliff = request.format == po_output::PoInterchangeFormat::xliff;
  if (xliff) {
    po_output::write_xliff_file_header(xml, request.source_path, header, locales);
  } else {
    po_output::write_tmx_header(xml, header, locales);
  }
  std::uint64_t units = 0;
  // Counts the messages handed to a writer, from 0 and without gaps for skipped entries. `units`
  // instead adds up what the writers return, so the two need not agree.
  std::uint64_t entry_number = 0;
  while (std::optional<po::NativePoEntry> read = source->next_entry()) {
    if (!read->is_message()) continue;
    const po_output::PoEntry entry = entry_for_output(std::move(*read));
    po_output::check_po_entry_xml_chars(entry, request.source_path);
    // TMX states the language on each variant, XLIFF 1.2 on the file element, so this check is
    // made for TMX alone.
    if (!xliff) po_output::check_tmx_translations_have_locale(entry, locales, source->mode);
    units += xliff ? po_output::write_xliff_unit(xml, entry, entry_number, source->mode)
                   : po_output::write_tmx_unit(xml, entry, entry_number, locales, source->mode);
    ++entry_number;
  }
  xml.end("body");
  // TMX has no file level: its body sits directly in the root element.
  if (xliff) xml.end("file");
  xml.end(xliff ? "xliff" : "tmx");
  xml.raw("\n");
  file.commit();
  return units;
}

}  // namespace pavix::conversion
