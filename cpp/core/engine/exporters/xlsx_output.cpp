#include "exporters/xlsx_output.hpp"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "exporters/limits.hpp"
#include "exporters/xlsxwriter_api.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/temporary_file.hpp"
#include "pavix/text/xml_escape.hpp"
#include "pavix/zip/writer.hpp"

namespace pavix::exporters {
namespace {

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

// The code points of UTF-8 text: its bytes that are no continuation byte.
std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// A cell's text is held in code points; its escapes (seven characters for one) are how the
// file spells it. libxlsxwriter counts the spelling against the limit, so a row with a cell
// whose spelling is longer than the limit, though its text is not, is written here instead.
// An escape spells one code point with seven, so a text of fewer bytes than this fits either
// way and needs no count.
constexpr std::size_t kSpelledFreely = kMaxCellCharacters / 7;

// One cell of a row written here, as libxlsxwriter writes an inline string.
void append_row_cell(std::string& out, std::size_t column, lxw_row_t row, std::string_view text) {
  out += "<c r=\"";
  out += column_letters(column);
  out += std::to_string(row + 1);
  out += R"(" t="inlineStr"><is><t xml:space="preserve">)";
  append_cell_text(out, text);
  out += "</t></is></c>";
}

constexpr std::string_view kDeclaration =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

constexpr std::string_view kSpreadsheetNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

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
  return std::string(kDeclaration) + R"(<workbook xmlns=")" + std::string(kSpreadsheetNamespace) +
         R"(" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

constexpr std::string_view kSheetPart = "xl/worksheets/sheet1.xml";
// The sheet part is deflated at the fastest level: a worksheet compresses well at any level,
// and it is the one part whose size grows with the table.
constexpr int kSheetDeflateLevel = 1;
constexpr std::string_view kSheetClosing = "</sheetData></worksheet>";

// The sheet part up to its first row; `range` (the cells used, as "A1:B9") is followed by
// spaces up to the room of the largest one, so that every opening of a sheet has one length.
constexpr std::size_t kRangeRoom = std::string_view("XFD1048576:XFD1048576").size();

std::string sheet_opening(std::string_view range) {
  std::string xml(kDeclaration);
  xml += R"(<worksheet xmlns=")";
  xml += kSpreadsheetNamespace;
  xml += R"("><dimension ref=")";
  xml += range;
  xml += '"';
  xml.append(kRangeRoom - range.size(), ' ');
  xml += "/><sheetData>";
  return xml;
}

std::string cell_name(lxw_row_t row, lxw_col_t column) {
  return column_letters(column) + std::to_string(row + 1);
}

// The cells a sheet uses, by libxlsxwriter's count of them; "A1" when it has none.
std::string used_range(const lxw_worksheet& sheet) {
  if (sheet.dim_rowmin > sheet.dim_rowmax || sheet.dim_colmin > sheet.dim_colmax) return "A1";
  std::string range = cell_name(sheet.dim_rowmin, sheet.dim_colmin);
  if (sheet.dim_rowmin == sheet.dim_rowmax && sheet.dim_colmin == sheet.dim_colmax) return range;
  return range + ":" + cell_name(sheet.dim_rowmax, sheet.dim_colmax);
}

// The workbook's parts before its one sheet: the content types, the package's and the
// workbook's relationships and the workbook.
void add_parts_before_sheet(zip::Writer& writer) {
  constexpr std::string_view kOfficeDocument =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
  constexpr std::string_view kWorksheet =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
  writer.add("[Content_Types].xml", content_types(), zip::Compression::kDeflate);
  writer.add("_rels/.rels", relationships(kOfficeDocument, "xl/workbook.xml"),
             zip::Compression::kDeflate);
  writer.add("xl/workbook.xml", workbook(), zip::Compression::kDeflate);
  writer.add("xl/_rels/workbook.xml.rels", relationships(kWorksheet, "worksheets/sheet1.xml"),
             zip::Compression::kDeflate);
}

std::string worksheet(const std::vector<std::string>& headers) {
  std::string xml(kDeclaration);
  xml += R"(<worksheet xmlns=")";
  xml += kSpreadsheetNamespace;
  xml += R"("><sheetData><row r="1">)";
  for (std::size_t i = 0; i < headers.size(); ++i)
    xml += inline_string_cell(column_letters(i), 1, headers[i]);
  xml += "</row>";
  xml += kSheetClosing;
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
  zip::Writer writer(descriptor);
  add_parts_before_sheet(writer);
  writer.add(kSheetPart, worksheet(headers), zip::Compression::kDeflate);
  writer.finish();
}

struct XlsxRowWriter::State {
  std::string tmpdir = io::temporary_directory();
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_row_t next_row = 0;
  std::string cell;  // one cell's text with a terminating NUL

  // In constant-memory mode the sheet's rows wait in a file of libxlsxwriter's, unnamed in
  // the temporary folder; none before the sheet is added. That file becomes the sheet part:
  // it starts with the part's opening, held in reserve, and the rows follow it.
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

  ~State() {
    if (workbook == nullptr) return;
    // The workbook is never closed (closing would pack it again): the file of rows, which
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
  // libxlsxwriter takes the name of the file it would pack the workbook into when it is
  // closed; it is packed here instead, so that name is never opened.
  state_->workbook = xlsxwriter().workbook_new_opt("/dev/null", &options);
  if (state_->workbook == nullptr) throw_error(ErrorCode::xlsx_writer_not_started);
  errno = 0;
  state_->sheet = xlsxwriter().workbook_add_worksheet(state_->workbook, "Sheet1");
  if (state_->sheet == nullptr) {
    // In constant-memory mode the sheet starts with its file of rows in the temporary folder.
    if (errno != 0) throw_folder_error(errno, state_->tmpdir);
    throw_error(ErrorCode::xlsx_writer_sheet_not_added);
  }
  std::fputs(sheet_opening("A1").c_str(), state_->rows());
}

XlsxRowWriter::~XlsxRowWriter() = default;

void XlsxRowWriter::add_row(const std::vector<std::string_view>& cells) {
  State& state = *state_;
  if (state.next_row >= LXW_ROW_MAX) throw_error(ErrorCode::xlsx_sheet_row_limit, LXW_ROW_MAX);
  bool spelled_long = false;
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (cells[column].size() <= kSpelledFreely) continue;
    if (code_points(cells[column]) > kMaxCellCharacters)
      throw_error(ErrorCode::xlsx_cell_character_limit,
                  column_letters(column) + std::to_string(state.next_row + 1), kMaxCellCharacters);
    state.cell.clear();
    append_spreadsheet_text(state.cell, cells[column]);
    spelled_long = spelled_long || code_points(state.cell) > kMaxCellCharacters;
  }
  if (spelled_long) return add_row_of_long_spellings(cells);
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

void XlsxRowWriter::add_row_of_long_spellings(const std::vector<std::string_view>& cells) {
  State& state = *state_;
  // The row before waits in libxlsxwriter's memory: it goes out first, and libxlsxwriter
  // takes up its rows after this one.
  xlsxwriter().lxw_worksheet_write_single_row(state.sheet);
  const lxw_row_t row = state.next_row;
  std::string xml = "<row r=\"" + std::to_string(row + 1) + "\">";
  lxw_worksheet& sheet = *state.sheet;
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (cells[column].empty()) continue;
    if (column >= LXW_COL_MAX) throw_error(ErrorCode::xlsx_sheet_column_limit, LXW_COL_MAX);
    append_row_cell(xml, column, row, cells[column]);
    // The sheet's used range counts these cells as libxlsxwriter counts its own.
    const auto col = static_cast<lxw_col_t>(column);
    sheet.dim_rowmin = std::min(sheet.dim_rowmin, row);
    sheet.dim_rowmax = std::max(sheet.dim_rowmax, row);
    sheet.dim_colmin = std::min(sheet.dim_colmin, col);
    sheet.dim_colmax = std::max(sheet.dim_colmax, col);
  }
  xml += "</row>";
  std::fputs(xml.c_str(), state.rows());
  if (++state.next_row % kXlsxRowsBetweenChecks == 0) state.check_rows();
}

void XlsxRowWriter::finish_into(int descriptor, const std::function<void()>& poll) {
  State& state = *state_;
  // The last row waits in libxlsxwriter's memory until a next one begins.
  xlsxwriter().lxw_worksheet_write_single_row(state.sheet);
  std::FILE* rows = state.rows();
  std::fputs(std::string(kSheetClosing).c_str(), rows);
  state.check_rows();
  // What went into the file of rows, the part's reserved opening included: the part packed
  // must hold exactly that many bytes.
  const long written = std::ftell(rows);
  if (written < 0) throw_folder_error(errno != 0 ? errno : EIO, state.tmpdir);
  const std::string opening = sheet_opening(used_range(*state.sheet));
  errno = 0;
  if (::pwrite(::fileno(rows), opening.data(), opening.size(), 0) !=
      static_cast<ssize_t>(opening.size()))
    throw_folder_error(errno != 0 ? errno : EIO, state.tmpdir);
  // The package is written by the shared ZIP writer, which looks at every write and calls
  // `poll` between chunks of the sheet: Ctrl-C and cancellation stop it within one.
  zip::Writer writer(descriptor);
  writer.set_poll(poll);
  add_parts_before_sheet(writer);
  try {
    writer.add_written_text(kSheetPart, ::fileno(rows), kSheetDeflateLevel,
                            static_cast<std::uint64_t>(written));
  } catch (const OSError& error) {
    // The file of rows could not be opened again for reading (out of descriptors), or does
    // not hold the rows written to it: an error about the temporary folder it lies in.
    if (!error.code) throw_folder_error(error.errno_value, state.tmpdir);
    OSError named = error;
    named.filename = state.tmpdir;
    throw named;
  }
  writer.finish();
}

}  // namespace pavix::exporters
