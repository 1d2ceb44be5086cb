#include "exporters/xlsx_output.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "exporters/limits.hpp"
#include "exporters/xlsx_packed_check.hpp"
#include "exporters/xlsxwriter_api.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/temporary_file.hpp"
#include "pavix/text/xml_escape.hpp"
#include "pavix/zip/writer.hpp"

namespace pavix::exporters {
namespace {

[[noreturn]] void throw_os_error(ErrorCode code) {
  const int error_number = errno;
  throw table_error<OSError>(error_number, code, std::strerror(error_number));
}

// The characters XML 1.0 cannot carry (C0 controls other than tab, line feed and carriage
// return, and U+FFFE and U+FFFF) as the _xHHHH_ escapes that spreadsheet readers decode; an
// underscore that would otherwise start such an escape is itself escaped, so every text reads
// back as written. (Surrogates never reach here: the texts are valid UTF-8.)
bool starts_escape(std::string_view text, std::size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
    return false;
  for (std::size_t i = at + 2; i < at + 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// U+FFFE or U+FFFF (UTF-8 EF BF BE, EF BF BF) at `at`.
bool is_xml_noncharacter(std::string_view text, std::size_t at) {
  return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xEF &&
         static_cast<unsigned char>(text[at + 1]) == 0xBF &&
         (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE;
}

// Control characters, U+FFFE and U+FFFF as _xHHHH_, and an underscore that would start such
// an escape as _x005F_; a NUL is escaped too, so a cell text never ends early.
void append_spreadsheet_text(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xEF && is_xml_noncharacter(text, i)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
      i += 2;
    } else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      out += "_x00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      out += '_';
    } else if (byte == '_' && starts_escape(text, i)) {
      out += "_x005F_";
    } else {
      out += static_cast<char>(byte);
    }
  }
}

void append_cell_text(std::string& out, std::string_view text) {
  std::string escaped;
  append_spreadsheet_text(escaped, text);
  text::append_xml_escaped<text::kEscapeGreaterThan>(out, escaped);
}

constexpr std::string_view kDeclaration =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

std::string content_types() {
  return std::string(kDeclaration) +
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(</Types>)";
}

std::string relationships(std::string_view type, std::string_view target) {
  return std::string(kDeclaration) +
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
         std::string(type) + R"(" Target=")" + std::string(target) + R"("/></Relationships>)";
}

std::string workbook() {
  return std::string(kDeclaration) +
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

std::string worksheet(const std::vector<std::string>& headers) {
  std::string xml(kDeclaration);
  xml += R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  xml += R"(<sheetData><row r="1">)";
  for (std::size_t i = 0; i < headers.size(); ++i)
    xml += inline_string_cell(column_letters(i), 1, headers[i]);
  xml += "</row></sheetData></worksheet>";
  return xml;
}

// The system's error about the temporary folder `folder`, where libxlsxwriter's files are.
[[noreturn]] void throw_folder_error(int error_number, const std::string& folder) {
  throw OSError(error_number, std::strerror(error_number), folder);
}

}  // namespace

std::string column_letters(unsigned long index) {
  std::string letters;
  unsigned long number = index + 1;
  while (number > 0) {
    letters.insert(letters.begin(), static_cast<char>('A' + (number - 1) % 26));
    number = (number - 1) / 26;
  }
  return letters;
}

std::string inline_string_cell(std::string_view column, unsigned long row, std::string_view text) {
  std::string xml = "<c r=\"";
  xml += column;
  xml += std::to_string(row);
  xml += "\" t=\"inlineStr\"><is><t>";
  append_cell_text(xml, text);
  xml += "</t></is></c>";
  return xml;
}

void write_header_only_xlsx(int descriptor, const std::vector<std::string>& headers) {
  constexpr std::string_view kOfficeDocument =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
  constexpr std::string_view kWorksheet =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
  zip::Writer writer(descriptor);
  writer.add("[Content_Types].xml", content_types(), zip::Compression::kDeflate);
  writer.add("_rels/.rels", relationships(kOfficeDocument, "xl/workbook.xml"),
             zip::Compression::kDeflate);
  writer.add("xl/workbook.xml", workbook(), zip::Compression::kDeflate);
  writer.add("xl/_rels/workbook.xml.rels", relationships(kWorksheet, "worksheets/sheet1.xml"),
             zip::Compression::kDeflate);
  writer.add("xl/worksheets/sheet1.xml", worksheet(headers), zip::Compression::kDeflate);
  writer.finish();
}

struct XlsxRowWriter::State {
  // The workbook is built in a scratch file without a name, which libxlsxwriter opens by
  // its path: a killed export leaves nothing in the temporary directory.
  io::ScratchFile file;
  std::string tmpdir = io::temporary_directory();
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_row_t next_row = 0;
  std::string cell;  // one cell's text with a terminating NUL

  // In constant-memory mode the sheet's rows wait in a file of libxlsxwriter's, which only
  // workbook_close closes; none before the first row.
  std::FILE* rows() const { return sheet != nullptr ? sheet->optimize_tmpfile : nullptr; }

  // libxlsxwriter writes its files without looking at what a write returned: a row that
  // did not reach the file of rows is found here, as the file's error flag, and raised as
  // the system's error about the temporary folder.
  void check_rows() const {
    std::FILE* file = rows();
    if (file == nullptr) return;
    errno = 0;
    if (std::fflush(file) == 0 && !std::ferror(file)) return;
    throw_folder_error(errno != 0 ? errno : EIO, tmpdir);
  }

  // Packing copies the rows into a sheet part and packs that into the workbook file, both in
  // the temporary folder, again through writes nobody checks: rows that did not all reach
  // their file, and a folder or a file-size limit that cannot take the packing, are refused
  // before it starts. Returns the bytes of rows.
  std::uint64_t check_room_to_pack() const {
    check_rows();
    std::FILE* file = rows();
    if (file == nullptr) return 0;
    struct stat status {};
    struct statvfs folder {};
    const int descriptor = ::fileno(file);
    if (::fstat(descriptor, &status) != 0 || ::fstatvfs(descriptor, &folder) != 0)
      throw_folder_error(errno, tmpdir);
    const auto rows_bytes = static_cast<std::uint64_t>(status.st_size);
    if (const int fault = room_fault(rows_bytes, folder)) throw_folder_error(fault, tmpdir);
    return rows_bytes;
  }

  // Why the temporary folder now cannot take packing `rows_bytes` of rows (EFBIG past the
  // file-size limit, ENOSPC without twice their room), else EIO: the cause to give a
  // packing that went wrong.
  int packing_fault(std::uint64_t rows_bytes) const {
    struct statvfs folder {};
    if (::statvfs(tmpdir.c_str(), &folder) != 0) return EIO;
    const int fault = room_fault(rows_bytes, folder);
    return fault != 0 ? fault : EIO;
  }

  static int room_fault(std::uint64_t rows_bytes, const struct statvfs& folder) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rows_bytes + kXlsxPackingBytes > limit.rlim_cur)
      return EFBIG;
    const std::uint64_t free_bytes =
        static_cast<std::uint64_t>(folder.f_bavail) * static_cast<std::uint64_t>(folder.f_frsize);
    return free_bytes < 2 * (rows_bytes + kXlsxPackingBytes) ? ENOSPC : 0;
  }

  ~State() {
    if (workbook == nullptr) return;
    // Unfinished (failed or cancelled): nothing is saved, and the file of rows, which
    // freeing the workbook would leave open, is closed here.
    if (std::FILE* file = rows()) {
      std::fclose(file);
      sheet->optimize_tmpfile = nullptr;
    }
    xlsxwriter().lxw_workbook_free(workbook);
  }
};

XlsxRowWriter::XlsxRowWriter() : state_(std::make_unique<State>()) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = state_->tmpdir.data();
  options.use_zip64 = LXW_TRUE;
  state_->workbook = xlsxwriter().workbook_new_opt(state_->file.path().c_str(), &options);
  if (state_->workbook == nullptr) throw_error(ErrorCode::xlsx_writer_not_started);
  errno = 0;
  state_->sheet = xlsxwriter().workbook_add_worksheet(state_->workbook, "Sheet1");
  if (state_->sheet == nullptr) {
    // In constant-memory mode the sheet starts with its file of rows in the temporary folder.
    if (errno != 0) throw_folder_error(errno, state_->tmpdir);
    throw_error(ErrorCode::xlsx_writer_sheet_not_added);
  }
}

XlsxRowWriter::~XlsxRowWriter() = default;

void XlsxRowWriter::add_row(const std::vector<std::string_view>& cells) {
  State& state = *state_;
  if (state.next_row >= LXW_ROW_MAX) throw_error(ErrorCode::xlsx_sheet_row_limit, LXW_ROW_MAX);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (cells[column].empty()) continue;
    if (column >= LXW_COL_MAX) throw_error(ErrorCode::xlsx_sheet_column_limit, LXW_COL_MAX);
    // libxlsxwriter takes NUL-terminated texts and leaves text that already reads as an
    // escape alone: both are escaped here, so every text comes back as it was.
    state.cell.clear();
    append_spreadsheet_text(state.cell, cells[column]);
    const lxw_error error = xlsxwriter().worksheet_write_string(
        state.sheet, state.next_row, static_cast<lxw_col_t>(column), state.cell.c_str(), nullptr);
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
      throw_error(ErrorCode::xlsx_cell_character_limit,
                  column_letters(column) + std::to_string(state.next_row + 1), kMaxCellCharacters);
    if (error != LXW_NO_ERROR) throw RuntimeError(xlsxwriter().lxw_strerror(error));
  }
  if (++state.next_row % kXlsxRowsBetweenChecks == 0) state.check_rows();
}

void XlsxRowWriter::finish_into(int descriptor) {
  State& state = *state_;
  const std::uint64_t rows_bytes = state.check_room_to_pack();
  // workbook_close frees the workbook whatever happens; a failure before it has copied the
  // rows leaves their file open, which is closed here. The file is still open (libxlsxwriter
  // closes it once copied) only while its descriptor still refers to it.
  std::FILE* rows = state.rows();
  const int rows_descriptor = rows != nullptr ? ::fileno(rows) : -1;
  struct stat rows_file {};
  if (rows != nullptr && ::fstat(rows_descriptor, &rows_file) != 0)
    throw_folder_error(errno, state.tmpdir);
  lxw_workbook* workbook = std::exchange(state.workbook, nullptr);
  errno = 0;
  const lxw_error error = xlsxwriter().workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    const int error_number = errno != 0 ? errno : EIO;
    struct stat still {};
    if (rows != nullptr && ::fstat(rows_descriptor, &still) == 0 &&
        still.st_dev == rows_file.st_dev && still.st_ino == rows_file.st_ino)
      std::fclose(rows);
    throw OSError(error_number,
                  error_text(ErrorCode::xlsx_workbook_not_packed,
                             {xlsxwriter().lxw_strerror(error), std::strerror(error_number)}),
                  state.tmpdir);
  }
  // Writes that failed while it packed (the folder filled up, a limit came down after the
  // look above) leave a cut part or package behind with no error: nothing cut is copied.
  if (const std::optional<std::string> fault =
          packed_workbook_fault(state.file.path(), rows_bytes)) {
    const int error_number = state.packing_fault(rows_bytes);
    throw OSError(
        error_number,
        error_text(ErrorCode::xlsx_workbook_not_packed, {*fault, std::strerror(error_number)}),
        state.tmpdir);
  }
  std::FILE* input = std::fopen(state.file.path().c_str(), "rb");
  if (input == nullptr) throw_os_error(ErrorCode::xlsx_workbook_unreadable);
  std::vector<char> buffer(1 << 16);
  try {
    for (;;) {
      const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), input);
      if (got == 0) {
        if (std::ferror(input)) throw_os_error(ErrorCode::xlsx_workbook_unreadable);
        break;
      }
      std::size_t written = 0;
      while (written < got) {
        const ssize_t wrote = ::write(descriptor, buffer.data() + written, got - written);
        if (wrote < 0) {
          if (errno == EINTR) continue;
          throw_os_error(ErrorCode::xlsx_workbook_unwritable);
        }
        written += static_cast<std::size_t>(wrote);
      }
    }
  } catch (...) {
    std::fclose(input);
    throw;
  }
  std::fclose(input);
}

}  // namespace pavix::exporters
