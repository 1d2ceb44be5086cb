// Test tool: reads TMX or XLIFF files with the record reader and prints, per file, one JSON
// line: {"records": [...], "header": {...}} or {"error": "<message>", "kind": "<type>"}.
// pytest drives it to compare the reader with lxml and across encodings.
//   xml_records_dump (tmx|xliff) MODE STRICT SOURCE TARGET BATCH FILE...
// MODE is full, text or text_status; STRICT 0 or 1; SOURCE/TARGET "-" for none.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "tmx_xliff/record_reader.hpp"

namespace {

// Turns the outcome of reading each file into JSON text, built by hand from json overloads that
// nest: strings at the bottom, then maps and lists, then records and the header. The main loop
// collects records and batch sizes as growing array text and prints them only once the reader
// reports end of input. A file that fails midway therefore gives an error line in place of its
// partial records. The options are parsed once and shared by all files.
std::string json(std::string_view text) {
  std::string out = "\"";
  // The unsigned type matters for the range check below: as a signed char, a UTF-8 byte such as
  // 0xC3 would be negative and be escaped as a control character.
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

// Needed for overload choice: a std::string converts equally well to a string_view and to an
// optional, so without this exact match such calls would be ambiguous.
std::string json(const std::string& text) {
  return json(std::string_view(text));
}

// An absent value prints as null and an empty one as "", so the two stay distinct in the output.
std::string json(const std::optional<std::string>& text) {
  return text ? json(*text) : "null";
}

std::string json(const pavix::tmx_xliff::StringMap& map) {
  std::string out = "{";
  for (const auto& [key, value] : map) {
    // Only the opening brace is there before the first pair, so a size above 1 means a comma is
    // due.
    if (out.size() > 1) out += ",";
    out += json(key) + ":" + json(value);
  }
  return out + "}";
}

std::string json(const std::vector<std::string>& list) {
  std::string out = "[";
  for (const std::string& item : list) out += (out.size() > 1 ? "," : "") + json(item);
  return out + "]";
}

// A record is an array without field names, so whoever reads it depends on this order of values.
// Targets are written as [locale,text] pairs, which keeps their order and any repeated locale.
std::string json(const pavix::tmx_xliff::NativeXmlRecord& r) {
  std::string targets = "[";
  for (const auto& [locale, text] : r.targets) {
    targets += (targets.size() > 1 ? ",[" : "[") + json(locale) + "," + json(text) + "]";
  }
  targets += "]";
  return "[" + std::string(r.is_complex ? "true" : "false") + "," + json(r.unit_id) + "," +
         json(r.source) + "," + json(r.target) + "," + targets + "," + json(r.status) + "," +
         json(r.extensions) + "," + json(r.fragment) + "]";
}

std::string json(const pavix::tmx_xliff::ReaderHeader& h) {
  return "{\"version\":" + json(h.version) + ",\"target_locales\":" + json(h.target_locales) +
         ",\"target_languages\":" + json(h.target_languages) +
         ",\"export_origin\":" + json(h.export_origin) +
         ",\"export_timestamp\":" + json(h.export_timestamp) +
         ",\"source_locale\":" + json(h.source_locale) +
         ",\"target_locale\":" + json(h.target_locale) +
         ",\"source_language\":" + json(h.source_language) +
         ",\"target_language\":" + json(h.target_language) +
         ",\"extensions\":" + json(h.extensions) + "}";
}

// The message is escaped but the kind is inserted as it is, so it has to be a plain name that
// needs no escaping.
std::string error_line(const std::exception& e, const char* kind) {
  return "{\"error\":" + json(std::string_view(e.what())) + ",\"kind\":\"" + kind + "\"}";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pavix::tmx_xliff;
  if (argc < 8) {
    std::cerr << "usage: xml_records_dump (tmx|xliff) MODE STRICT SOURCE TARGET BATCH FILE...\n";
    return 2;
  }
  ReaderOptions options;
  options.format = std::string(argv[1]) == "xliff" ? Format::kXliff : Format::kTmx;
  const std::string mode = argv[2];
  options.mode = mode == "text"          ? Mode::kText
                 : mode == "text_status" ? Mode::kTextStatus
                                         : Mode::kFull;
  options.strict_markup = std::string(argv[3]) == "1";
  // With "-" the option keeps its default value.
  if (std::string(argv[4]) != "-") options.source_language = argv[4];
  if (std::string(argv[5]) != "-") options.target_language = argv[5];
  const std::size_t batch_size = std::stoul(argv[6]);
  for (int i = 7; i < argc; ++i) {
    std::string records = "[";
    std::string batches = "[";
    try {
      auto reader = XmlRecordReader::open(argv[i], options);
      for (;;) {
        RecordBatch batch = reader->read_batch(batch_size);
        // Empty batches, such as a last one that only reports the end, are left out of the sizes.
        // Batches of 2, 0 and 1 records print as [2,1].
        if (!batch.records.empty()) {
          batches += (batches.size() > 1 ? "," : "") + std::to_string(batch.records.size());
        }
        for (const NativeXmlRecord& record : batch.records) {
          records += (records.size() > 1 ? "," : "") + json(record);
        }
        // Goes to the same handlers as a failure to open the file. The text gathered so far is
        // dropped, because it is printed only after the loop.
        if (batch.error) std::rethrow_exception(batch.error);
        if (batch.end_of_input) break;
      }
      // Both arrays are still open at this point and get their closing bracket here. The header is
      // taken after the last batch has been read.
      std::cout << "{\"records\":" << records << "],\"batches\":" << batches
                << "],\"header\":" << json(reader->header())
                << ",\"encoding\":" << json(reader->encoding()) << "}\n";
    } catch (const pavix::OSError& e) {
      std::cout << error_line(e, "OSError") << "\n";
    } catch (const pavix::ValueError& e) {
      std::cout << error_line(e, "ValueError") << "\n";
    } catch (const pavix::Error& e) {
      // Handlers are tried in order, so an Error gets here only if it is neither of the two kinds
      // above.
      std::cout << error_line(e, "Error") << "\n";
    }
  }
  return 0;
}
