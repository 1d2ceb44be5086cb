#include "po_output/po_export.hpp"

#include <algorithm>

#include "file_output/buffered_file.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "po/header.hpp"
#include "po_output/catalogue_writer.hpp"
#include "po_output/entry_format_check.hpp"
#include "po_output/entry_limits.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/entry_unit_id.hpp"
#include "po_output/entry_xml_check.hpp"
#include "po_output/interchange_writer.hpp"
#include "po_output/limits.hpp"
#include "po_output/obsolete_entries.hpp"
#include "po_output/plural_distribution.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::po_output {
namespace {

// A line break in a header field would start a field of its own in the header's msgstr.
void check_header_fields(const PoHeaderEntry& header) {
  for (const auto& [key, value] : header.fields) {
    for (const std::string* text : {&key, &value}) {
      if (text->find_first_of("\r\n") != std::string::npos)
        pavix::throw_error(pavix::ErrorCode::po_header_field_line_break, text::display_quoted(key));
    }
  }
}

void add_header_defaults(PoHeaderEntry& header, const PoExportRequest& request) {
  if (request.default_plural_forms && !po::plural_forms_field(header.fields))
    header.fields.emplace_back("Plural-Forms", *request.default_plural_forms);
  // A generator is named only in a header the document did not bring: its own header stays
  // as it was.
  if (request.generator && !header.stored_fields)
    header.fields.emplace_back("X-Generator", *request.generator);
}

// The request's defaults added to a header built from the document, then checked.
void finish_po_file_header(PoHeaderEntry& header, const PoExportRequest& request) {
  add_header_defaults(header, request);
  check_header_fields(header);
  check_po_metadata_limits(header.fields);
}

// The document's obsolete entries, written after its live ones.
std::vector<PoEntry> obsolete_entries(const PoExportRequest& request) {
  const auto found = request.extensions.find(std::string(kObsoleteEntriesExtension));
  if (found == request.extensions.end()) return {};
  return read_obsolete_po_entries(found->second);
}

void write_obsolete_entries(file_output::BufferedFile& file, const std::vector<PoEntry>& entries) {
  for (const PoEntry& entry : entries) write_po_entry(file, entry);
}

// The request's check of the write-out, before an entry that starts a batch.
void check_batch(const PoExportRequest& request, std::uint64_t written) {
  if (request.write_out_check && written % kWriteOutBatchEntries == 0) request.write_out_check();
}

// The request's check once more, before the file replaces its target.
void check_before_commit(const PoExportRequest& request) {
  if (request.write_out_check) request.write_out_check();
}

// The request's output: its descriptor when it has one, else the atomic output of its path.
file_output::BufferedFile output_of(const PoExportRequest& request) {
  if (request.target_descriptor >= 0)
    return file_output::BufferedFile(request.target_descriptor, request.target_path);
  return file_output::BufferedFile(request.target_path);
}

}  // namespace

void give_plural_rule(PoHeaderEntry& header, const CataloguePluralRule& plural_rule) {
  if (plural_rule.header_rule())
    header.fields.emplace_back("Plural-Forms", *plural_rule.header_rule());
}

PoHeaderEntry build_po_file_header(const PoExportRequest& request) {
  PoHeaderEntry header =
      build_po_header_entry(request.extensions, request.target_locale, request.header_unit_fields);
  finish_po_file_header(header, request);
  return header;
}

std::uint64_t write_po_file(const PoExportRequest& request, const PoHeaderEntry& header,
                            const PoEntryStore& entries, MsgfmtRefusals& refusals,
                            const CataloguePluralRule& plural_rule) {
  // Every entry is completed and checked before the file is opened, then completed again as
  // it is written: the store keeps entries as they were built.
  refuse_unusable_plural_forms(header.fields, request.target_path);
  const std::optional<std::uint32_t> plural_count = parse_plural_forms_header(header.fields);
  const std::vector<bool> often = often_plural_forms(header.fields);
  PluralRuleRefusals rule_refusals;
  entries.for_each([&](PoEntry& entry) {
    plural_rule.place(entry, rule_refusals);
    complete_po_entry(entry, plural_count);
    const auto unit_of_form = [&](std::uint32_t index) { return po_entry_unit_id(entry, index); };
    refusals.check(entry, unit_of_form);
    refusals.check_plural_count(entry, plural_count, unit_of_form);
    check_po_entry_formats(entry, often, unit_of_form, refusals);
  });
  if (plural_rule.decided()) rule_refusals.throw_if_any(request.target_path, plural_rule.rule());
  const std::vector<PoEntry> obsolete = obsolete_entries(request);
  refuse_obsolete_entries(obsolete, refusals);
  refusals.throw_if_any(request.target_path);
  file_output::BufferedFile file = output_of(request);
  write_po_header(file, header);
  std::uint64_t written = 0;
  entries.for_each([&](PoEntry& entry) {
    check_batch(request, written++);
    plural_rule.place(entry, rule_refusals);
    complete_po_entry(entry, plural_count);
    write_po_entry(file, entry);
  });
  write_obsolete_entries(file, obsolete);
  check_before_commit(request);
  file.commit();
  return entries.size();
}

std::uint64_t export_po_streamed(const PoExportRequest& request, StreamedPoEntries& entries) {
  PoHeaderEntry header =
      build_po_header_entry(request.extensions, request.target_locale, request.header_unit_fields);
  // The catalogue's own Plural-Forms, else the one its units carry, else the target locale's.
  const CataloguePluralRule plural_rule(po::plural_forms_field(header.fields),
                                        entries.plural_rules());
  give_plural_rule(header, plural_rule);
  finish_po_file_header(header, request);
  refuse_unusable_plural_forms(header.fields, request.target_path);
  // The target locale's categories place forms only under the target locale's rule.
  const PluralCategoryIndexes category_indexes =
      plural_rule.decided() ? PluralCategoryIndexes{} : request.category_indexes;
  entries.place_forms_by(plural_rule);
  const std::vector<PoEntry> obsolete = obsolete_entries(request);
  entries.judge_formats_by(often_plural_forms(header.fields));
  file_output::BufferedFile file = output_of(request);
  write_po_header(file, header);
  std::uint64_t count = 0;
  entries.for_each(parse_plural_forms_header(header.fields), category_indexes,
                   [&](const PoEntry& entry) {
                     check_batch(request, count);
                     write_po_entry(file, entry);
                     ++count;
                   });
  // Every entry has been judged now: the file is given up if msgfmt would refuse any.
  entries.refuse_gathered(request.target_path, obsolete);
  write_obsolete_entries(file, obsolete);
  check_before_commit(request);
  file.commit();
  entries.close();
  return count;
}

std::uint64_t write_po_interchange(const PoExportRequest& request, const PoHeaderEntry& header,
                                   const PoEntryStore& entries, PoInterchangeFormat format) {
  return write_po_interchange_entries(
      request, header, [&](const PoEntryVisit& visit) { entries.for_each(visit); }, format);
}

std::uint64_t export_po_interchange_streamed(const PoExportRequest& request,
                                             StreamedPoEntries& entries,
                                             PoInterchangeFormat format) {
  const PoHeaderEntry header = build_po_header_entry(request.extensions, request.target_locale);
  const std::optional<std::uint32_t> plural_count = parse_plural_forms_header(header.fields);
  // As the catalogue-keeping writer of a whole document: forms placed by their own index, and
  // entries written as they were built.
  const std::uint64_t count = write_po_interchange_entries(
      request, header,
      [&](const PoEntryVisit& visit) {
        entries.for_each(plural_count, PluralCategoryIndexes{}, visit, false);
      },
      format);
  entries.close();
  return count;
}

std::uint64_t write_po_interchange_entries(const PoExportRequest& request,
                                           const PoHeaderEntry& header,
                                           const std::function<void(const PoEntryVisit&)>& entries,
                                           PoInterchangeFormat format) {
  const PoDocumentLocales locales{request.source_locale, request.target_locale};
  const PoMode mode = document_output_mode(request.mode);
  const bool tmx = format == PoInterchangeFormat::tmx;
  check_po_header_xml_chars(header);
  std::size_t checked = 0;
  entries([&](PoEntry& entry) {
    check_batch(request, checked++);
    check_po_entry_xml_chars(entry);
    if (tmx) check_tmx_translations_have_locale(entry, locales, mode);
  });
  // The locales go into attributes of the head and of every variant.
  if (locales.source_locale) xml_output::check_xml10_chars(*locales.source_locale, "source locale");
  if (locales.target_locale) xml_output::check_xml10_chars(*locales.target_locale, "target locale");

  file_output::BufferedFile file(request.target_path);
  xml_output::XmlMarkup xml(file);
  xml.declaration();
  std::uint64_t count = 0;
  if (format == PoInterchangeFormat::xliff) {
    write_xliff_file_header(xml, request.target_path, header, locales);
    std::size_t i = 0;
    entries([&](PoEntry& entry) {
      check_batch(request, i);
      count += write_xliff_unit(xml, entry, i++, mode);
    });
    xml.end("body");
    xml.end("file");
    xml.end("xliff");
  } else {
    write_tmx_header(xml, header, locales);
    std::size_t i = 0;
    entries([&](PoEntry& entry) {
      check_batch(request, i);
      count += write_tmx_unit(xml, entry, i++, locales, mode);
    });
    xml.end("body");
    xml.end("tmx");
  }
  xml.raw("\n");
  check_before_commit(request);
  file.commit();
  return count;
}

}  // namespace pavix::po_output
