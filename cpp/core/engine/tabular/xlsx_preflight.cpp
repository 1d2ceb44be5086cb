#include "tabular/xlsx_preflight.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_set>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "tabular/limits.hpp"

namespace pavix::tabular {

void validate_member_name(std::string_view name) {
  std::string_view trimmed = name;
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  bool unsafe = trimmed.empty() || name.size() > kMaxXlsxMemberNameBytes || name.front() == '/' ||
                name.find('\\') != std::string_view::npos ||
                name.find('\0') != std::string_view::npos || (name.size() > 1 && name[1] == ':');
  // Parts between "/": none may be empty, "." or "..".
  std::size_t start = 0;
  while (!unsafe && start <= trimmed.size()) {
    const std::size_t slash = trimmed.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? trimmed.size() : slash;
    const std::string_view part = trimmed.substr(start, end - start);
    unsafe = part.empty() || part == "." || part == "..";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (unsafe) throw ValueError(QuotedMessage{"unsafe XLSX ZIP entry: ", std::string(name), ""});
}

zip::Archive preflight_workbook(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, io::os_error_text(errno));
  if (static_cast<std::uint64_t>(info.st_size) > kMaxXlsxCompressedBytes)
    throw ValueError("XLSX package exceeds its compressed size limit");
  zip::Archive archive = zip::Archive::open_file(path);
  const std::uint64_t count = archive.size();
  if (count > kMaxXlsxZipEntries)
    throw ValueError("XLSX package has more than " + std::to_string(kMaxXlsxZipEntries) +
                     " ZIP entries");
  std::unordered_set<std::string> seen;
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  for (std::uint64_t index = 0; index < count; ++index) {
    const zip::Entry entry = archive.entry(index);
    validate_member_name(entry.name);
    if (!seen.insert(entry.name).second)
      throw ValueError("duplicate XLSX ZIP entry: " + entry.name);
    if (entry.encrypted) throw ValueError("encrypted XLSX ZIP entries are not supported");
    if (entry.is_symlink())
      throw ValueError("symbolic-link XLSX ZIP entry is not supported: " + entry.name);
    if (entry.size > kMaxXlsxMemberBytes)
      throw ValueError("XLSX ZIP entry exceeds its size limit: " + entry.name);
    if (entry.name.rfind("xl/worksheets/", 0) == 0 && entry.size > kMaxXlsxWorksheetBytes)
      throw ValueError("XLSX worksheet exceeds its decompression limit: " + entry.name);
    if (entry.name == "xl/sharedStrings.xml" && entry.size > kMaxXlsxSharedStringsBytes)
      throw ValueError("XLSX shared strings exceed their decompression limit");
    compressed += entry.compressed_size;
    uncompressed += entry.size;
    if (compressed > kMaxXlsxCompressedBytes)
      throw ValueError("XLSX package exceeds its compressed size limit");
    if (uncompressed > kMaxXlsxUncompressedBytes)
      throw ValueError("XLSX package exceeds its decompression limit");
    if (entry.size != 0 &&
        (entry.compressed_size == 0 ||
         static_cast<double>(entry.size) / static_cast<double>(entry.compressed_size) >
             kMaxXlsxCompressionRatio))
      throw ValueError("suspicious compression ratio in XLSX ZIP entry: " + entry.name);
  }
  return archive;
}

}  // namespace pavix::tabular
