// The original package of an XLSX regeneration: its directory vetted before anything is
// decompressed, members read only through byte bounds that match their directory records, and
// the worksheet to rewrite resolved from the workbook and its relationships.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/text/xml_attribute_count.hpp"
#include "pavix/zip/archive.hpp"
#include "pavix/zip/preflight.hpp"
#include "regen/limits.hpp"

namespace pavix::regen::xlsx {

inline constexpr std::string_view kSheetNs =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Polled before every chunk, row and member; throws to stop the run.
using Poll = std::function<void()>;

// Throws ValueError "unsafe XLSX ZIP entry: <quoted name>" for a name the package rules refuse.
void validate_member_name(std::string_view name);

// The vetted directory of the package at `path`, open as `archive`.
zip::PackageDirectory preflight_package(const std::string& path, const zip::Archive& archive);

// The entry of exactly `name`; ValueError "XLSX package is missing required member: <name>"
// when there is none or it is a directory entry.
const zip::Entry& required_member(const zip::PackageDirectory& directory, std::string_view name);

// The uncompressed bytes of one member, at most `limit` of them in total: more fail with
// "<label> exceeds its decompression limit"; a member that ends before its declared size fails
// with the row `short_fault` about `short_subject`. The member reader's own size errors are turned
// into these two. Every member read this way is XML: an element with more attributes than the
// parser can take in linear time fails with "XLSX XML part has an element with more than 512
// attributes: <name>".
class BoundedMember final : public io::ByteSource {
 public:
  BoundedMember(const zip::Archive& archive, const zip::Entry& entry, std::uint64_t limit,
                std::string label, ErrorCode short_fault, std::string short_subject, Poll poll);
  std::size_t read(char* destination, std::size_t capacity) override;
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  std::unique_ptr<zip::MemberReader> member_;
  std::uint64_t limit_;
  std::string label_;
  ErrorCode short_fault_;
  std::string short_subject_;
  Poll poll_;
  std::uint64_t bytes_read_ = 0;
  text::XmlAttributeScan attributes_{text::kMaxXmlAttributesPerElement};
};

// The whole member, when its declared size is within `limit` (checked before it is opened).
std::string read_member(const zip::Archive& archive, const zip::Entry& entry, std::uint64_t limit,
                        const std::string& label, const Poll& poll);

// The entry of the worksheet chosen by `sheet_name` (when not empty) or `sheet_index`.
const zip::Entry& worksheet_entry(const zip::Archive& archive,
                                  const zip::PackageDirectory& directory,
                                  std::string_view sheet_name, long long sheet_index,
                                  const Poll& poll);

// The member name a workbook relationship target leads to ("xl/" + the normalised target, or
// an absolute target without its leading slashes).
std::string resolve_worksheet_target(std::string_view target);

}  // namespace pavix::regen::xlsx
