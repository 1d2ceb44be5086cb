/*
 * Opens an office archive behind its directory checks and tells which kind of document it holds.
 * Opening runs the shared ZIP preflight with the office limits and errors, then fills the name
 * list and the index that lookups and part reads go through. A part's size is checked before the
 * XML parser sees its bytes. Type detection reads the content types part by the same bounded path,
 * so opening refuses a package that lacks it.
 */
#include "office/office_package.hpp"

#include <map>

#include "office/office_errors.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/unicode_case.hpp"
#include "pavix/zip/preflight.hpp"

namespace pavix::office {
namespace {

// The sign is tested first: cast to unsigned, a limit of -1 would become the largest value and let
// everything through.
bool greater_than_limit(std::uint64_t value, std::int64_t limit) {
  return limit < 0 || value > static_cast<std::uint64_t>(limit);
}

}  // namespace

// A leading slash is lost here ("/a//./b/" gives "a/b"), so a caller to whom an absolute path
// matters must look for it beforehand.
std::string normalize_posix_path(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  // The bound includes path.size(), so the empty piece after a final slash is still visited and
  // dropped; start then passes the size and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == ".") {
      // collapsed
    } else if (segment == "..") {
      // A ".." takes back the segment before it, but one with nothing left to cancel is kept:
      // "a/../../b" gives "../b", which normalize_part_name rejects.
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else {
        segments.push_back(segment);
      }
    } else {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out.empty() ? "." : out;
}

std::string normalize_part_name(std::string_view name) {
  if (!name.empty() && name.front() == '/') return {};
  if (name.find('\\') != std::string_view::npos) return {};
  if (name.find('\0') != std::string_view::npos) return {};
  std::string normal = normalize_posix_path(name);
  // After normalizing, ".." can stand only at the front, so these tests catch each name that
  // climbs out of the package. An empty name or "a/.." has become "." by now.
  if (normal == "." || normal == ".." || normal.rfind("../", 0) == 0) return {};
  return normal;
}

// Only the last segment counts, in any letter case: "word/VBAProject.bin" matches.
bool is_vba_project_part(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return text::casefold_text(last) == "vbaproject.bin";
}

bool is_macro_content_type(std::string_view content_type) {
  const std::string folded = text::casefold_text(content_type);
  return folded.find("macroenabled") != std::string::npos ||
         folded.find("vbaproject") != std::string::npos;
}

namespace {

// The shared ZIP rules with the office limits and messages. A negative limit lets nothing
// through.
zip::PackageRules office_rules(const OfficeOptions& options) {
  auto bound = [](std::int64_t limit) {
    return limit < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(limit);
  };
  zip::PackageRules rules;
  rules.label = "Office";
  rules.max_compressed_bytes = bound(options.max_compressed_bytes);
  rules.max_entries = bound(options.max_zip_entries);
  rules.max_member_bytes = bound(options.max_uncompressed_bytes);
  rules.max_uncompressed_bytes = bound(options.max_uncompressed_bytes);
  rules.max_compression_ratio = options.max_compression_ratio;
  rules.encryption_last = true;
  // The last four refusals pass on the preflight's own message; the others raise an entry of the
  // error table, some with the member's name.
  rules.refuse = [](zip::Refusal refusal, const std::string& name, const std::string& message) {
    switch (refusal) {
      case zip::Refusal::kFileSize:
      case zip::Refusal::kCompressedTotal:
        throw_error(ErrorCode::office_compressed_too_large);
      case zip::Refusal::kEntryCount:
        throw_error(ErrorCode::office_too_many_entries);
      case zip::Refusal::kUnsafeName:
        throw_error(ErrorCode::office_entry_name_unsafe, name);
      case zip::Refusal::kDuplicate:
        throw_error(ErrorCode::office_entry_duplicate, name);
      case zip::Refusal::kSpecialFile:
        throw_error(ErrorCode::office_entry_type_unsupported, name);
      case zip::Refusal::kMemberSize:
      case zip::Refusal::kUncompressedTotal:
        throw_error(ErrorCode::office_uncompressed_too_large);
      case zip::Refusal::kRatio:
        throw_error(ErrorCode::office_compression_ratio_suspicious, name);
      case zip::Refusal::kEncrypted:
        throw_error(ErrorCode::office_package_encrypted);
      case zip::Refusal::kDirectoryData:
      case zip::Refusal::kMemberBound:
      case zip::Refusal::kOverlap:
      case zip::Refusal::kLayout:
        throw package_error(message);
    }
  };
  return rules;
}

}  // namespace

OfficePackage OfficePackage::open(const std::string& path, const OfficeOptions& options) {
  OfficePackage package(zip::Archive::open_file(path));
  // office_rules turns a negative limit into 0, a bound that an archive without entries does not
  // exceed, so a negative limit is refused here by itself.
  if (options.max_zip_entries < 0) throw_error(ErrorCode::office_too_many_entries);
  const zip::PackageDirectory directory =
      zip::preflight(path, package.archive_, office_rules(options));
  for (const zip::Entry& entry : directory.entries) {
    // An empty directory record may still hold the two bytes of an empty deflate stream, as
    // Python's zipfile writes it; only declared content makes it more than a directory.
    if (entry.is_directory() && entry.size != 0)
      throw_error(ErrorCode::office_directory_with_data, entry.name);
    // Macros are looked for by part name here and by declared content type in detect_format;
    // opening alone does not look at the types.
    if (is_vba_project_part(entry.name)) throw_error(ErrorCode::office_package_macro_enabled);
    package.names_.push_back(entry.name);
    package.index_.emplace(entry.name, entry.index);
  }
  if (!package.has(kContentTypes)) throw_error(ErrorCode::office_content_types_missing);
  return package;
}

std::string OfficePackage::read_bounded(const std::string& part,
                                        const OfficeOptions& options) const {
  // With a negative limit the read is bounded by 0 and the test after it refuses the part even
  // when it is empty.
  const std::uint64_t limit =
      options.max_unit_bytes < 0 ? 0 : static_cast<std::uint64_t>(options.max_unit_bytes);
  // at() throws std::out_of_range for a name the package does not hold, so the name has to come
  // from names() or pass has() first.
  std::string bytes = archive_.read_prefix(index_.at(part), limit);
  if (greater_than_limit(bytes.size(), options.max_unit_bytes))
    throw_error(ErrorCode::office_part_too_large, part);
  return bytes;
}

XmlTree OfficePackage::read_xml(const std::string& part, const OfficeOptions& options) const {
  return XmlTree::parse(read_bounded(part, options), part);
}

std::string OfficePackage::detect_format(const OfficeOptions& options) const {
  const std::string part(kContentTypes);
  const XmlTree tree = read_xml(part, options);
  std::map<std::string, std::string> overrides;
  for (xmlNode* child = tree.root()->children; child != nullptr; child = child->next) {
    const std::string_view name = local_name(child);
    if (name != "Default" && name != "Override") continue;
    const std::string content_type = attribute(child, "ContentType").value_or("");
    if (is_macro_content_type(content_type)) throw_error(ErrorCode::office_package_macro_enabled);
    if (name == "Override") {
      std::string part_name = attribute(child, "PartName").value_or("");
      const std::size_t first = part_name.find_first_not_of('/');
      part_name = first == std::string::npos ? "" : part_name.substr(first);
      // Two overrides of one part share a key and the later type wins: "/word/a.xml" and
      // "//word/a.xml" both become "word/a.xml".
      overrides[part_name] = content_type;
    }
  }
  auto any_override = [&](std::string_view type) {
    for (const auto& [name, content_type] : overrides)
      if (content_type == type) return true;
    return false;
  };
  // The order settles a package that fits several types: docx wins over pptx, and both over xlsx
  // and idml. For the first two a declared main type is enough, even when the main part has an
  // unusual name.
  if (any_override(kDocxMainType) || has("word/document.xml")) return "docx";
  if (any_override(kPptxMainType) || has("ppt/presentation.xml")) return "pptx";
  if (has("xl/workbook.xml")) return "xlsx";
  // A bare directory record such as "Stories/" does not count; some entry below it must be a file.
  for (const std::string& name : names_)
    if (name.rfind("Stories/", 0) == 0 && name.back() != '/') return "idml";
  throw_error(ErrorCode::office_package_type_unsupported);
}

}  // namespace pavix::office
