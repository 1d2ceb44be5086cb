/*
 * Streams records from a TMX or XLIFF reader into a PO file. Each record's fragment yields its PO
 * properties, which decide whether the record is folded into the header or handed to the entry
 * assembler. The header is written just before the first entry, so domain header units ahead of
 * that entry can still fill it in. The commit comes last, after the assembler has finished and
 * both checks have passed.
 */
#include "conversion/xml_to_po.hpp"

#include "conversion/entry_assembly.hpp"
#include "conversion/input_failure.hpp"
#include "conversion/po_header_rebuild.hpp"
#include "conversion/unit_po_properties.hpp"
#include "conversion/xliff_header_scan.hpp"
#include "file_output/buffered_file.hpp"
#include "po_output/catalogue_writer.hpp"
#include "po_output/entry_msgfmt_check.hpp"

namespace pavix::conversion {
namespace {

constexpr std::size_t kBatchRecords = 256;

}  // namespace

std::optional<std::uint64_t> convert_xml_to_po(const XmlToPoRequest& request) {
  tmx_xliff::ReaderOptions options;
  options.format = request.format;
  options.mode = request.mode;
  options.source_language = request.source_language;
  options.target_language = request.target_language;
  std::unique_ptr<tmx_xliff::XmlRecordReader> reader =
      tmx_xliff::XmlRecordReader::open(request.source_path, std::move(options));

  const po_output::TextMap xliff_properties =
      request.format == tmx_xliff::Format::kXliff
          ? scan_xliff_header_properties(request.source_path)
          : po_output::TextMap{};
  po_output::PoHeaderEntry header = prepare_po_header(reader->header(), xliff_properties);

  file_output::BufferedFile file(request.target_path);
  PoEntryAssembler entries(file);
  bool header_written = false;
  auto write_header = [&] {
    // Defaults are set at writing time, after the header units met so far, with the target locale
    // the reader holds by then.
    set_default_po_header_fields(header, reader->header().target_locale);
    po_output::write_po_header(file, header);
    header_written = true;
  };
  try {
    while (true) {
      tmx_xliff::RecordBatch batch = reader->read_batch(kBatchRecords);
      throw_if_failed(batch);
      // Only an empty batch ends the loop, not a short one. The failure test comes first, so a
      // failed read is not taken for the end.
      if (batch.records.empty()) break;
      for (const tmx_xliff::NativeXmlRecord& record : batch.records) {
        const UnitPoProperties properties = collect_unit_po_properties(record.fragment);
        const std::optional<std::string>& target_locale = reader->header().target_locale;
        if (properties.gettext_domain_header) {
          fold_gettext_header_unit(header, record, properties, target_locale);
          continue;
        }
        if (!header_written) write_header();
        entries.add(record, properties, target_locale, header);
      }
    }
    // Still unwritten when the document has no units, or only domain header units.
    if (!header_written) write_header();
    entries.finish();
    po_output::refuse_unusable_plural_forms(header.fields, request.target_path);
    entries.refuse_gathered(request.target_path);
  } catch (const PluralFormsWanted&) {
    return std::nullopt;  // the file is dropped uncommitted
  }
  file.commit();
  return entries.count();
}

}  // namespace pavix::conversion
