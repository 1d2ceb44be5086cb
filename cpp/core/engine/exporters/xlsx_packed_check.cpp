#include "exporters/xlsx_packed_check.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix::exporters {
namespace {

constexpr std::string_view kSheetPart = "xl/worksheets/sheet1.xml";
constexpr std::size_t kHeadBytes = 1024;  // room for the declaration and the root's start tag
constexpr std::size_t kTailBytes = 256;   // room for the root's closing tag

bool is_xml_part(std::string_view name) {
  return name.ends_with(".xml") || name.ends_with(".rels");
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The name of the root element: the first start tag after declarations and comments.
std::string_view root_name(std::string_view head) {
  std::size_t at = 0;
  while ((at = head.find('<', at)) != std::string_view::npos) {
    if (at + 1 < head.size() && head[at + 1] != '?' && head[at + 1] != '!') break;
    ++at;
  }
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + 1;
  std::size_t end = start;
  while (end < head.size() && !is_space(head[end]) && head[end] != '>' && head[end] != '/') ++end;
  return end < head.size() ? head.substr(start, end - start) : std::string_view{};
}

// The part closes its root: it ends, but for white space, with "</root>" or is the root
// alone as an empty-element tag.
bool closes_root(std::string_view head, std::string_view tail) {
  const std::string_view root = root_name(head);
  if (root.empty()) return false;
  while (!tail.empty() && is_space(tail.back())) tail.remove_suffix(1);
  const std::string closing = "</" + std::string(root) + ">";
  return tail.ends_with(closing) || tail.ends_with("/>");
}

// Reads member `index` to its end (the reader checks its size and CRC-32), keeping its first
// and last bytes; false when an XML part does not close its root.
bool member_whole(const zip::Archive& archive, const zip::Entry& entry) {
  std::unique_ptr<zip::MemberReader> reader = archive.open(entry.index);
  std::string head;
  std::string tail;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const std::size_t got = reader->read(buffer.data(), buffer.size());
    if (got == 0) break;
    const std::string_view piece(buffer.data(), got);
    if (head.size() < kHeadBytes) head.append(piece.substr(0, kHeadBytes - head.size()));
    tail.append(piece.substr(got > kTailBytes ? got - kTailBytes : 0));
    if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
  }
  return !is_xml_part(entry.name) || closes_root(head, tail);
}

}  // namespace

std::optional<std::string> packed_workbook_fault(const std::string& path,
                                                 std::uint64_t rows_bytes) {
  try {
    zip::Archive archive = zip::Archive::open_file(path);
    // The package is our own: every byte of it is read, however large the sheet.
    archive.limit_inflated_bytes(std::numeric_limits<std::uint64_t>::max());
    bool sheet_seen = false;
    for (std::uint64_t index = 0; index < archive.size(); ++index) {
      const zip::Entry entry = archive.entry(index);
      const bool sheet = entry.name == kSheetPart;
      sheet_seen = sheet_seen || sheet;
      if ((sheet && entry.size < rows_bytes) || !member_whole(archive, entry))
        return error_text(ErrorCode::xlsx_packed_part_incomplete, {entry.name});
    }
    if (!sheet_seen)
      return error_text(ErrorCode::xlsx_packed_part_incomplete, {std::string(kSheetPart)});
    return std::nullopt;
  } catch (const zip::ZipError& error) {
    return std::string(error.what());
  }
}

}  // namespace pavix::exporters
