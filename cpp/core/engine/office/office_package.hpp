// An office package opened for reading: the directory checks that refuse hostile archives
// before any member is inflated, the package-type detection and the bounded read of XML
// parts. Reader and rewriter open every package through here.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/office_options.hpp"
#include "office/xml_tree.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix::office {

inline constexpr std::string_view kContentTypes = "[Content_Types].xml";
inline constexpr std::string_view kDocxMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view kPptxMainType =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";

// POSIX normal form of a relative path ("." for an empty result).
std::string normalize_posix_path(std::string_view path);
// The normal form of an entry name, or "" when the name is unsafe.
std::string normalize_part_name(std::string_view name);
bool is_vba_project_part(std::string_view name);
bool is_macro_content_type(std::string_view content_type);

class OfficePackage {
 public:
  // Opens the archive and checks its directory against the limits (entry count, names,
  // duplicates, size totals, ratios, encryption, macro projects, content types).
  static OfficePackage open(const std::string& path, const OfficeOptions& options);

  // Entry names in directory order; each is in normal form.
  const std::vector<std::string>& names() const { return names_; }
  bool has(std::string_view name) const { return index_.count(std::string(name)) != 0; }

  // "docx", "pptx", "xlsx" or "idml", from [Content_Types].xml and the entry names.
  std::string detect_format(const OfficeOptions& options) const;

  // At most max_unit_bytes bytes of `part`; more fails naming the part.
  std::string read_bounded(const std::string& part, const OfficeOptions& options) const;
  XmlTree read_xml(const std::string& part, const OfficeOptions& options) const;

  // The archive itself, for copying entries; entry i is names()[i].
  const zip::Archive& archive() const { return archive_; }

 private:
  explicit OfficePackage(zip::Archive archive) : archive_(std::move(archive)) {}
  zip::Archive archive_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::uint64_t> index_;
};

}  // namespace pavix::office
