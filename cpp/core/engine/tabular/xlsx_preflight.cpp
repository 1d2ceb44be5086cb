#include "tabular/xlsx_preflight.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/zip/preflight.hpp"
#include "tabular/limits.hpp"

namespace pavix::tabular {

void validate_member_name(std::string_view name) {
  zip::validate_member_name(name, "XLSX ZIP entry", kMaxXlsxMemberNameBytes);
}

zip::Archive preflight_workbook(const std::string& path) {
  static const zip::PackageRules rules = [] {
    zip::PackageRules made;
    made.label = "XLSX";
    made.max_compressed_bytes = kMaxXlsxCompressedBytes;
    made.max_entries = kMaxXlsxZipEntries;
    made.max_name_bytes = kMaxXlsxMemberNameBytes;
    made.max_member_bytes = kMaxXlsxMemberBytes;
    made.max_uncompressed_bytes = kMaxXlsxUncompressedBytes;
    made.max_compression_ratio = kMaxXlsxCompressionRatio;
    made.bounds.push_back({[](std::string_view name) { return name.starts_with("xl/worksheets/"); },
                           kMaxXlsxWorksheetBytes,
                           "XLSX worksheet exceeds its decompression limit: ", true});
    made.bounds.push_back({[](std::string_view name) { return name == "xl/sharedStrings.xml"; },
                           kMaxXlsxSharedStringsBytes,
                           "XLSX shared strings exceed their decompression limit", false});
    return made;
  }();
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, io::os_error_text(errno), path);
  if (static_cast<std::uint64_t>(info.st_size) > kMaxXlsxCompressedBytes)
    throw ValueError("XLSX package exceeds its compressed size limit");
  zip::Archive archive = zip::Archive::open_file(path);
  zip::preflight(path, archive, rules);
  return archive;
}

}  // namespace pavix::tabular
