#include "regen/xlsx_regen.hpp"

#include <memory>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/temporary_file.hpp"
#include "pavix/zip/writer.hpp"

namespace pavix::regen::xlsx {
namespace {

// Reads member `entry` to its end, so that its size and CRC-32 are checked before its
// compressed bytes are copied as they are: a damaged member fails the run, naming it, instead
// of giving a package that no ZIP reader accepts.
void check_member(const zip::Archive& archive, const zip::Entry& entry, const Poll& poll) {
  if (entry.is_directory()) return;
  try {
    const std::unique_ptr<zip::MemberReader> member = archive.open(entry.index);
    std::vector<char> buffer(1 << 16);
    while (member->read(buffer.data(), buffer.size()) != 0)
      if (poll) poll();
  } catch (const zip::ZipError& error) {
    zip::throw_zip_error(error.kind, ErrorCode::xlsx_member_damaged, entry.name, error.what());
  }
}

}  // namespace

XlsxRegeneration::XlsxRegeneration(const std::string& original, std::string_view sheet_name,
                                   long long sheet_index, Poll poll)
    : poll_(std::move(poll)),
      archive_(zip::Archive::open_file(original)),
      directory_(preflight_package(original, archive_)),
      worksheet_(worksheet_entry(archive_, directory_, sheet_name, sheet_index, poll_)) {
  const zip::Entry* shared = directory_.find("xl/sharedStrings.xml");
  shared_strings_ = std::make_unique<SharedStringStore>(
      archive_, shared != nullptr ? std::optional<zip::Entry>(*shared) : std::nullopt, poll_);
  try {
    number_styles_ = tabular::XlsxWorkbook(original).number_styles();
  } catch (const ValueError&) {
    // A workbook the import refuses (a document type declaration in a part, say) has no
    // import reading to agree with: its numbers read as stored, its own parts as parsed here.
  }
}

std::optional<std::vector<std::string>> XlsxRegeneration::first_row() {
  return xlsx::first_row(archive_, worksheet_, *shared_strings_, number_styles_, poll_);
}

std::vector<std::string> XlsxRegeneration::write(int output, const std::optional<RowPlan>& plan,
                                                 const RowTargets& targets) {
  std::vector<std::string> formula_cells;
  std::optional<io::ScratchFile> sheet;
  zip::Writer writer(output);
  writer.set_comment(archive_.comment());
  if (poll_) writer.set_poll([this] { poll_(); });
  for (const zip::Entry& entry : directory_.entries) {
    if (poll_) poll_();
    if (plan && entry.index == worksheet_.index) {
      const std::string folder = io::temporary_directory();
      sheet.emplace(folder);
      io::writing_in_folder(folder, [&] {
        rewrite_worksheet(archive_, worksheet_, *shared_strings_, number_styles_, *plan, targets,
                          sheet->descriptor(), poll_, formula_cells);
      });
      // The fastest deflate level: a worksheet compresses well at any level, and it is
      // the one member whose size grows with the sheet.
      writer.add_file_like(archive_, entry.index, sheet->descriptor(), 1);
    } else {
      check_member(archive_, entry, poll_);
      writer.copy_raw(archive_, entry.index);
    }
  }
  if (poll_) poll_();
  writer.finish();
  return formula_cells;
}

}  // namespace pavix::regen::xlsx
