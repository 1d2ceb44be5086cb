/*
 * Applies the XLSX limits to the shared ZIP checks and opens a workbook's archive only after its
 * file size has passed.
 */
#include "tabular/xlsx_preflight.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/zip/preflight.hpp"
#include "tabular/limits.hpp"

namespace pavix::tabular {

void validate_member_name(std::string_view name) {
  zip::validate_member_name(name, "XLSX ZIP entry", kMaxXlsxMemberNameBytes);
}

zip::Archive preflight_workbook(const std::string& path) {
  // Built once, on the first call, and used for every later workbook. Worksheets are matched by
  // prefix, the shared strings part by its exact name.
  static const zip::PackageRules rules = zip::package_rules(
      "XLSX", kXlsxPackageBounds,
      {{[](std::string_view name) { return name.starts_with("xl/worksheets/"); },
        kMaxXlsxWorksheetBytes, ErrorCode::xlsx_worksheet_inflates_too_much},
       {[](std::string_view name) { return name == "xl/sharedStrings.xml"; },
        kMaxXlsxSharedStringsBytes, ErrorCode::xlsx_shared_strings_inflate_too_much}});
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, io::os_error_text(errno), path);
  // The file size is checked before the archive is opened, so an oversized file costs only a stat
  // call.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxXlsxCompressedBytes)
    throw_error(ErrorCode::compressed_size_limit_exceeded, "XLSX");
  zip::Archive archive = zip::Archive::open_file(path);
  zip::preflight(path, archive, rules);
  return archive;
}

}  // namespace pavix::tabular
