#include "format_detection/detect.hpp"

#include <array>
#include <memory>
#include <optional>

#include "format_detection/json_probe.hpp"
#include "format_detection/limits.hpp"
#include "format_detection/office_probe.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/text/unicode_case.hpp"
#include "pavix/text/utf8_validation.hpp"
#include "pavix/zip/archive.hpp"
#include "xml/encoding.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::format_detection {
namespace {

constexpr std::string_view kMagic = "@pavix";

constexpr std::array<std::string_view, 9> kMacroSuffixes = {
    ".docm", ".dotm", ".pptm", ".potm", ".ppsm", ".sldm", ".xlsm", ".xltm", ".xlam"};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The lower-cased suffix of the last path component: from its last "." when that dot is
// neither the component's first nor its last character, else empty.
std::string path_suffix(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  const std::string_view suffix = name.substr(dot);
  if (text::valid_utf8_prefix(suffix) == suffix.size()) return text::lower_text(suffix);
  return ascii_lower(suffix);
}

// Cuts trailing carriage returns and spaces; true when nothing is left or what is left is a
// comment. A line of tabs alone is significant (tabs are not cut).
bool blank_or_comment(std::string_view& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(" \t");
  return line.empty() || (first != std::string_view::npos && line[first] == '#');
}

bool starts_with_magic(std::string_view line) {
  return line.substr(0, kMagic.size()) == kMagic;
}

// The local name of the root element of the XML file or buffer behind `source`; throws on any
// failure before the first start tag.
std::string first_element(std::unique_ptr<io::ByteSource> source) {
  xml::Tokenizer tokenizer(xml::decode_input(std::move(source)).source);
  for (;;) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == xml::EventKind::kStartTag || event.kind == xml::EventKind::kEmptyTag) {
      const std::size_t colon = event.name.rfind(':');
      return std::string(colon == std::string_view::npos ? event.name
                                                         : event.name.substr(colon + 1));
    }
    if (event.kind == xml::EventKind::kEndOfInput) throw_error(ErrorCode::xml_without_element);
  }
}

std::optional<InputFormat> markup_format(std::string_view data) {
  try {
    xml::Tokenizer tokenizer(xml::decode_input(io::memory_source(data)).source);
    for (;;) {
      const xml::Event& event = tokenizer.next();
      if (event.kind == xml::EventKind::kEndOfInput) return std::nullopt;
      if (event.kind != xml::EventKind::kStartTag && event.kind != xml::EventKind::kEmptyTag)
        continue;
      const std::size_t colon = event.name.rfind(':');
      const std::string name =
          ascii_lower(colon == std::string_view::npos ? event.name : event.name.substr(colon + 1));
      if (name == "tmx") return InputFormat::kTmx;
      if (name == "xliff") return InputFormat::kXliff;
      if (name == "html" || name == "head" || name == "body" || name == "p" || name == "div")
        return InputFormat::kHtml;
    }
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<InputFormat> zip_format(std::string_view data) {
  std::optional<zip::Archive> archive;
  try {
    archive.emplace(zip::Archive::open_memory(data));
    if (archive->size() > kZipProbeMaxEntries)
      throw_error(ErrorCode::zip_probe_too_many_entries, "ZIP byte input", kZipProbeMaxEntries);
    if (auto office = office_format_of_archive(*archive)) return office;
    const std::uint64_t count = archive->size();
    for (std::uint64_t index = 0; index < count; ++index)
      if (archive->entry(index).name.rfind("Stories/", 0) == 0) return InputFormat::kIdml;
  } catch (const MacroEnabledOffice&) {
    throw;
  } catch (const zip::ZipError&) {
    return std::nullopt;  // not an archive after all: the later probes decide
  } catch (const OSError&) {
    return std::nullopt;
  }
  throw_error(ErrorCode::input_format_undetected, "ZIP byte input");
}

}  // namespace

bool path_has_magic(const std::string& path) {
  try {
    io::FileByteSource file(path);
    std::string line;
    char buffer[1 << 16];
    std::size_t offset = 0;
    std::size_t filled = 0;
    bool at_end = false;
    for (;;) {
      // One line: up to and including its line feed, at most the limit + 2 bytes.
      line.clear();
      bool ended = false;
      while (!ended && line.size() < kMaxMagicLineBytes + 2) {
        if (offset == filled) {
          if (at_end) break;
          filled = file.read(buffer, sizeof buffer);
          offset = 0;
          if (filled == 0) {
            at_end = true;
            break;
          }
        }
        const std::size_t room = kMaxMagicLineBytes + 2 - line.size();
        const std::string_view rest(buffer + offset, std::min(room, filled - offset));
        const std::size_t feed = rest.find('\n');
        const std::size_t take = feed == std::string_view::npos ? rest.size() : feed + 1;
        line.append(rest.substr(0, take));
        offset += take;
        ended = feed != std::string_view::npos;
      }
      if (line.empty()) return false;
      std::string_view view(line);
      if (view.back() == '\n') view.remove_suffix(1);
      if (view.size() > kMaxMagicLineBytes) return false;
      if (blank_or_comment(view)) continue;
      return starts_with_magic(view);
    }
  } catch (const OSError&) {
    return false;
  }
}

std::string_view first_significant_line(std::string_view data) {
  while (!data.empty()) {
    const std::size_t feed = data.find('\n');
    std::string_view line = data.substr(0, feed);
    data = feed == std::string_view::npos ? std::string_view() : data.substr(feed + 1);
    if (!blank_or_comment(line)) return line;
  }
  return {};
}

InputFormat format_from_root(std::string_view root_name) {
  const std::string name = ascii_lower(root_name);
  if (name == "tmx") return InputFormat::kTmx;
  if (name == "xliff") return InputFormat::kXliff;
  if (name == "html") return InputFormat::kHtml;
  throw_error(ErrorCode::format_root_unsupported, root_name);
}

bool path_is_document_dump(const std::string& path) {
  try {
    io::FileByteSource file(path);
    return is_document_dump(file);
  } catch (const OSError&) {
    return false;
  }
}

InputFormat detect_path(const std::string& path) {
  const std::string suffix = path_suffix(path);
  if (suffix == ".pavix") return InputFormat::kPavix;
  if (suffix == ".csv") return InputFormat::kCsv;
  if (suffix == ".xlsx") return office_path_format(path, InputFormat::kXlsx);
  if (suffix == ".docx") return office_path_format(path, InputFormat::kDocx);
  if (suffix == ".pptx") return office_path_format(path, InputFormat::kPptx);
  for (std::string_view macro : kMacroSuffixes)
    if (suffix == macro) throw_error(ErrorCode::office_file_macro_enabled, path);
  if (suffix == ".html" || suffix == ".htm") return InputFormat::kHtml;
  if (suffix == ".po" || suffix == ".pot") return InputFormat::kPo;
  if (suffix == ".idml") return InputFormat::kIdml;
  if (suffix == ".json") {
    if (path_is_document_dump(path)) return InputFormat::kPavixJson;
    return path_has_magic(path) ? InputFormat::kPavix : InputFormat::kJsonI18n;
  }
  if (path_has_magic(path)) return InputFormat::kPavix;
  try {
    return format_from_root(first_element(io::open_file_source(path)));
  } catch (const Error&) {
    throw_error(ErrorCode::input_file_format_undetected, path);
  }
}

InputFormat detect_bytes(std::string_view data) {
  if (starts_with_magic(first_significant_line(data))) return InputFormat::kPavix;
  // A UTF-8 byte-order mark is not content: without this, JSON behind one would be taken for
  // a sheet.
  std::string_view rest = data;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  std::string_view head = rest.substr(0, kBytesProbeHeadBytes);
  const std::size_t start = head.find_first_not_of(" \t\n\r\v\f");
  head = start == std::string_view::npos ? std::string_view() : head.substr(start);
  if (head.empty()) throw_error(ErrorCode::input_format_undetected, "empty byte input");
  if (head.front() == '{') {
    io::MemoryByteSource source(data);
    return is_document_dump(source) ? InputFormat::kPavixJson : InputFormat::kJsonI18n;
  }
  if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    try {
      if (auto format = zip_format(data)) return *format;
    } catch (const MacroEnabledOffice&) {
      throw_error(ErrorCode::office_bytes_macro_enabled);
    }
  }
  if (head.front() == '<') {
    if (auto format = markup_format(data)) return *format;
    const std::string lower = ascii_lower(head);
    if (lower.find("<!doctype html") != std::string::npos ||
        lower.find("<html") != std::string::npos)
      return InputFormat::kHtml;
  }
  if (head.find("msgid") != std::string_view::npos) return InputFormat::kPo;
  // A catalogue whose header comment fills the head (translator credits, licence) is still a
  // catalogue: its first line that is no comment opens an entry. Without this, a comma in the
  // comment makes it a sheet.
  const std::string_view first_entry_line = first_significant_line(rest);
  if (first_entry_line.starts_with("msgid") || first_entry_line.starts_with("msgctxt"))
    return InputFormat::kPo;
  // Only commas: the CSV reader splits on nothing else, so a semicolon or tab sheet would be
  // read as one cell per line.
  if (head.find(',') != std::string_view::npos) return InputFormat::kCsv;
  throw_error(ErrorCode::input_format_undetected, "byte input");
}

}  // namespace pavix::format_detection
