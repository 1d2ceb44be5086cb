#include "format_detection/office_probe.hpp"

#include <unordered_set>

#include "format_detection/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/ascii.hpp"

namespace pavix::format_detection {
namespace {

constexpr std::string_view kContentTypes = "[content_types].xml";

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_macro_project(std::string_view lower_name) {
  constexpr std::string_view kProject = "vbaproject.bin";
  return lower_name == kProject ||
         (lower_name.size() > kProject.size() &&
          lower_name.substr(lower_name.size() - kProject.size() - 1) == "/vbaproject.bin");
}

// Names are lower-cased as the interpreter's str.lower() does for ASCII; a member name with
// other letters cannot equal any of the fixed names the probes compare against anyway.
std::string lower_name(const zip::Entry& entry) {
  return ascii_lower(entry.name);
}

}  // namespace

std::string_view format_value(InputFormat format) {
  switch (format) {
    case InputFormat::kPavix:
      return "pavix";
    case InputFormat::kTmx:
      return "tmx";
    case InputFormat::kXliff:
      return "xliff";
    case InputFormat::kPavixJson:
      return "pavix_json";
    case InputFormat::kCsv:
      return "csv";
    case InputFormat::kXlsx:
      return "xlsx";
    case InputFormat::kDocx:
      return "docx";
    case InputFormat::kPptx:
      return "pptx";
    case InputFormat::kHtml:
      return "html";
    case InputFormat::kPo:
      return "po";
    case InputFormat::kJsonI18n:
      return "json_i18n";
    case InputFormat::kIdml:
      return "idml";
  }
  return "";
}

InputFormat office_path_format(const std::string& path, InputFormat expected) {
  try {
    const zip::Archive archive = zip::Archive::open_file(path);
    const std::uint64_t count = archive.size();
    if (count > kZipProbeMaxEntries)
      throw_error(ErrorCode::zip_probe_too_many_entries, "Office ZIP", kZipProbeMaxEntries);
    std::optional<zip::Entry> content_types;
    bool duplicate = false;
    for (std::uint64_t index = 0; index < count; ++index) {
      zip::Entry entry = archive.entry(index);
      const std::string lower = lower_name(entry);
      if (is_macro_project(lower)) throw_error(ErrorCode::office_file_macro_enabled, path);
      if (lower == kContentTypes) {
        duplicate = duplicate || content_types.has_value();
        content_types = std::move(entry);
      }
    }
    if (duplicate) throw_error(ErrorCode::office_probe_content_types_duplicate);
    if (!content_types) return expected;
    if (content_types->size > kZipProbeMaxContentTypesBytes)
      throw_error(ErrorCode::office_probe_content_types_too_large);
    const std::string bytes =
        archive.read_prefix(content_types->index, kZipProbeMaxContentTypesBytes);
    if (bytes.size() > kZipProbeMaxContentTypesBytes)
      throw_error(ErrorCode::office_probe_content_types_too_large);
    if (ascii_lower(bytes).find("macroenabled") != std::string::npos)
      throw_error(ErrorCode::office_file_macro_enabled, path);
    return expected;
  } catch (const OSError&) {
    return expected;
  } catch (const zip::ZipError& error) {
    switch (error.kind) {
      case zip::ErrorKind::kNotZip:
      case zip::ErrorKind::kChecksum:
      case zip::ErrorKind::kSizeMismatch:
        return expected;
      default:
        throw;
    }
  }
}

std::optional<InputFormat> office_format_of_archive(const zip::Archive& archive) {
  std::unordered_set<std::string> names;
  std::optional<std::uint64_t> content_types_index;
  const std::uint64_t count = archive.size();
  for (std::uint64_t index = 0; index < count; ++index) {
    std::string lower = lower_name(archive.entry(index));
    if (lower == kContentTypes) content_types_index = index;
    names.insert(std::move(lower));
  }
  std::string content_types;
  if (content_types_index) {
    try {
      content_types = archive.read_prefix(*content_types_index, kZipProbeMaxContentTypesBytes);
    } catch (const Error&) {
      return std::nullopt;
    }
    if (content_types.size() > kZipProbeMaxContentTypesBytes) return std::nullopt;
    content_types = ascii_lower(content_types);
  }
  bool macro = content_types.find("macroenabled") != std::string::npos;
  for (const std::string& name : names) macro = macro || is_macro_project(name);
  if (macro) throw MacroEnabledOffice();
  if (names.count("word/document.xml") != 0) return InputFormat::kDocx;
  if (names.count("ppt/presentation.xml") != 0) return InputFormat::kPptx;
  if (names.count("xl/workbook.xml") != 0) return InputFormat::kXlsx;
  if (content_types.empty()) return std::nullopt;
  if (content_types.find("wordprocessingml.document.main+xml") != std::string::npos)
    return InputFormat::kDocx;
  if (content_types.find("presentationml.presentation.main+xml") != std::string::npos)
    return InputFormat::kPptx;
  if (content_types.find("spreadsheetml.sheet.main+xml") != std::string::npos)
    return InputFormat::kXlsx;
  return std::nullopt;
}

}  // namespace pavix::format_detection
