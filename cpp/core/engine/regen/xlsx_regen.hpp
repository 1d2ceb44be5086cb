// XLSX regeneration: a copy of the original package in which one worksheet's target cells
// carry translations. Every other member is copied raw with its directory record (same
// compressed bytes, CRC-32, method, time, attributes and comment), in the original order, and
// the archive comment is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/zip/archive.hpp"
#include "pavix/zip/preflight.hpp"
#include "regen/xlsx_package.hpp"
#include "regen/xlsx_shared_strings.hpp"
#include "regen/xlsx_worksheet.hpp"
#include "tabular/xlsx_workbook.hpp"

namespace pavix::regen::xlsx {

class XlsxRegeneration {
 public:
  // Opens the original, vets its directory and resolves the worksheet to rewrite.
  XlsxRegeneration(const std::string& original, std::string_view sheet_name, long long sheet_index,
                   Poll poll);

  const zip::Entry& worksheet() const { return worksheet_; }
  std::optional<std::vector<std::string>> first_row();

  // Writes the new package into `output` (open for reading and writing, seekable). Without a
  // plan the worksheet is copied like every other member. Returns the references of target
  // cells left alone because they hold a formula.
  std::vector<std::string> write(int output, const std::optional<RowPlan>& plan,
                                 const RowTargets& targets);

  // Closes the shared-string store; the archive closes with the object.
  void close() { shared_strings_->close(); }

 private:
  Poll poll_;
  zip::Archive archive_;
  zip::PackageDirectory directory_;
  zip::Entry worksheet_;
  std::unique_ptr<SharedStringStore> shared_strings_;
  // How the workbook shows its numbers, read as the import reads them, so a cell reads alike
  // on both sides.
  tabular::NumberStyles number_styles_;
};

}  // namespace pavix::regen::xlsx
