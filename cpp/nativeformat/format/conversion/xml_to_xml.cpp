/*
 * Turns a TMX or XLIFF file into either format by one of two routes. When a copy is allowed, a
 * first pass reads the whole file and counts its units, and the file is copied if its languages
 * fit the request. Otherwise a new reader feeds records one by one through unit_of into the
 * document writer. That route can decline at a later batch or record, with units already handed to
 * the writer, so it returns before writer.finish() in that case.
 */
#include "conversion/xml_to_xml.hpp"

#include "conversion/input_failure.hpp"
#include "file_output/buffered_file.hpp"
#include "pavix/io/byte_source.hpp"
#include "xml_output/document_writer.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::conversion {
namespace {

using tmx_xliff::Format;
using tmx_xliff::ReaderHeader;
using tmx_xliff::XmlRecordReader;

constexpr std::size_t kBatchRecords = 256;
constexpr std::size_t kCopyChunkBytes = 65536;

// For a whole-file read, mode and languages stay at their defaults, so the header that
// copy_keeps_languages compares does not depend on what the request asks for.
std::unique_ptr<XmlRecordReader> open_reader(const XmlToXmlRequest& request,
                                             bool whole_file_as_is) {
  tmx_xliff::ReaderOptions options;
  options.format = request.input;
  if (whole_file_as_is) {
    options.strict_markup = true;
  } else {
    options.mode = request.mode;
    options.source_language = request.source_language;
    options.target_language = request.target_language;
  }
  return XmlRecordReader::open(request.source_path, std::move(options));
}

// Reads the whole file with every check on; the number of units.
std::uint64_t count_units(const XmlToXmlRequest& request, ReaderHeader& header) {
  std::unique_ptr<XmlRecordReader> reader = open_reader(request, true);
  std::uint64_t count = 0;
  while (true) {
    tmx_xliff::RecordBatch batch = reader->read_batch(kBatchRecords);
    throw_if_failed(batch);
    if (batch.records.empty()) break;
    count += batch.records.size();
  }
  // Taken after the last batch, so it holds what the reader knows once the whole file has been
  // read.
  header = reader->header();
  return count;
}

bool same_normalized_locale(const std::string& a, const std::string& b) {
  return xml_output::normalize_locale_code(a) == xml_output::normalize_locale_code(b);
}

// A copy keeps the file as it is: only when no language is asked for, or both are and the
// file has exactly that pair.
bool copy_keeps_languages(const XmlToXmlRequest& request, const ReaderHeader& header) {
  if (!request.source_language && !request.target_language) return true;
  // One language alone leads to a conversion, even if it matches the file. With both given, say en
  // and de, a file from en into de and fr is not copied either, since it has two target locales.
  if (!request.source_language || !request.target_language) return false;
  return header.source_locale &&
         same_normalized_locale(*header.source_locale, *request.source_language) &&
         header.target_locales.size() == 1 &&
         same_normalized_locale(header.target_locales.front(), *request.target_language);
}

void copy_file(const std::string& source, const std::string& target) {
  io::FileByteSource input(source);
  file_output::BufferedFile output(target);
  std::string& buffer = output.buffer();
  while (true) {
    const std::size_t start = buffer.size();
    // Grows the buffer by one chunk, reads straight into the new space and cuts it back to the
    // bytes received. The cut comes before the end test, so the last, empty read leaves no padding
    // in the output. Reading starts at the current size because bytes from earlier rounds may
    // still be waiting there.
    buffer.resize(start + kCopyChunkBytes);
    const std::size_t got = input.read(buffer.data() + start, kCopyChunkBytes);
    buffer.resize(start + got);
    if (got == 0) break;
    output.drain_if_full();
  }
  output.commit();
}

// A file without target locales passes when the format stays the same, but not when it changes.
bool declines(const ReaderHeader& header, bool format_changes) {
  return !header.source_locale || header.target_locales.size() > 1 ||
         (format_changes && !header.target_locale);
}

// Empties the record's texts into the unit, so the record must not be used afterwards.
xml_output::XmlUnit unit_of(tmx_xliff::NativeXmlRecord&& record) {
  xml_output::XmlUnit unit;
  unit.unit_id = std::move(record.unit_id);
  unit.source = std::move(record.source);
  unit.targets = std::move(record.targets);
  unit.status = std::move(record.status);
  // A TMX unit's only target repeated as its `target` (records.hpp) is written once, as the
  // variant of its locale.
  if (unit.targets.empty()) unit.target = std::move(record.target);
  unit.properties = std::move(record.extensions);
  return unit;
}

}  // namespace

std::optional<std::uint64_t> convert_xml_to_xml(const XmlToXmlRequest& request) {
  const bool format_changes = request.input != request.output;
  if (request.mode == tmx_xliff::Mode::kFull && !format_changes && request.copy_if_same) {
    ReaderHeader header;
    const std::uint64_t count = count_units(request, header);
    if (copy_keeps_languages(request, header)) {
      copy_file(request.source_path, request.target_path);
      return count;
    }
  }

  // Starts again from the beginning of the file, also after a counting pass that did not end in a
  // copy.
  std::unique_ptr<XmlRecordReader> reader = open_reader(request, false);
  const ReaderHeader header = reader->header();
  if (declines(header, format_changes)) return std::nullopt;
  // The first batch comes before the head: XLIFF output from XLIFF takes the data type of
  // the file element that holds the first unit.
  tmx_xliff::RecordBatch batch = reader->read_batch(kBatchRecords);
  throw_if_failed(batch);
  std::string data_type;
  if (request.output == Format::kXliff) {
    data_type = "plaintext";
    if (request.input == Format::kXliff && !batch.records.empty()) {
      const auto& extensions = batch.records.front().extensions;
      // A first unit with data_type "html" gives "html" for the document; without that extension
      // it stays "plaintext". For TMX output the string stays empty.
      if (auto it = extensions.find("data_type"); it != extensions.end()) data_type = it->second;
    }
  }
  file_output::BufferedFile file(request.target_path);
  const xml_output::XmlKind kind =
      request.output == Format::kXliff ? xml_output::XmlKind::xliff : xml_output::XmlKind::tmx;
  xml_output::XmlDocumentWriter writer(file, kind, header, data_type);
  const bool include_empty = request.input == Format::kXliff;
  std::uint64_t count = 0;
  while (!batch.records.empty()) {
    // Asked again for each batch, because the reader's header may have changed since the copy
    // above was taken.
    if (declines(reader->header(), format_changes)) return std::nullopt;
    for (tmx_xliff::NativeXmlRecord& record : batch.records) {
      if (record.is_complex) return std::nullopt;
      writer.write_unit(unit_of(std::move(record)), include_empty);
      ++count;
    }
    batch = reader->read_batch(kBatchRecords);
    throw_if_failed(batch);
  }
  writer.finish();
  return count;
}

}  // namespace pavix::conversion
