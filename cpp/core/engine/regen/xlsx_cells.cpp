/*
 * Turns a worksheet row's XML into a list of texts indexed by column. `row_values` takes the cells
 * from `row_cells`, places each one with `cell_column_index` and reads it with `cell_text`, which
 * branches on the cell's `t` attribute. Shared strings pass through `shared_string_index` to the
 * caller's store; other values go to the tabular rules. Nothing is kept between calls except what
 * that store holds.
 */
#include "regen/xlsx_cells.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <unordered_set>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "regen/xlsx_xml_reader.hpp"

namespace pavix::regen::xlsx {
namespace {

// Unicode white space as Python's str.strip() sees it.
bool is_space(UChar32 c) {
  // U+001C to U+001F lack the Unicode White_Space property, yet Python strips them, so they are
  // added by hand.
  return u_isUWhiteSpace(c) || (c >= 0x1C && c <= 0x1F);
}

}  // namespace

std::optional<std::string_view> attribute(const xmlNode* node, const char* name) {
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->ns != nullptr || std::string_view(reinterpret_cast<const char*>(attr->name)) != name)
      continue;
    // An attribute written as `r=""` has no child node; the empty text keeps it distinct from a
    // missing attribute. The views returned here point into the tree and last only as long as its
    // document.
    if (attr->children == nullptr || attr->children->content == nullptr) return "";
    return reinterpret_cast<const char*>(attr->children->content);
  }
  return std::nullopt;
}

std::string_view attribute_value(const xmlNode* node, const char* name) {
  return attribute(node, name).value_or("");
}

std::string column_reference(std::size_t index) {
  std::string letters;
  // Column letters have no zero digit, so one is taken off before each division. Index 27 starts
  // with n = 28 and yields 'B', then n = 1 yields 'A'; the letters come out last first, and the
  // reversal gives "AB".
  for (std::size_t n = index + 1; n != 0; n = (n - 1) / 26)
    letters.push_back(static_cast<char>('A' + (n - 1) % 26));
  std::reverse(letters.begin(), letters.end());
  return letters;
}

long long cell_column_index(const xmlNode* cell, std::size_t fallback_index) {
  const std::string_view reference = attribute_value(cell, "r");
  std::int32_t offset = 0;
  std::int32_t end = 0;
  const auto length = static_cast<std::int32_t>(reference.size());
  while (offset < length) {
    UChar32 c;
    U8_NEXT(reference.data(), offset, length, c);
    // Letters of any script extend the run, so a reference led by a non-Latin letter is refused
    // below instead of passing as one without letters. Ill-formed UTF-8 ends the run.
    if (c < 0 || !u_isalpha(c)) break;
    end = offset;
  }
  if (end == 0) return static_cast<long long>(fallback_index);
  const std::string_view run = reference.substr(0, static_cast<std::size_t>(end));
  long long column = 0;
  // Three letters can still reach index 18277 ("ZZZ"), so a caller has to check the column limit
  // itself, as `row_values` does.
  bool letters = run.size() <= 3;
  for (const char byte : run) {
    const char upper = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
    if (upper < 'A' || upper > 'Z') {
      letters = false;
      break;
    }
    // "AB" builds 1, then 1 * 26 + 2 = 28, and is returned as the zero-based 27.
    column = column * 26 + (upper - 'A' + 1);
  }
  if (!letters) throw_error(ErrorCode::column_reference_letters, run);
  return column - 1;
}

std::optional<std::int64_t> shared_string_index(std::string_view text) {
  std::vector<UChar32> points;
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c;
    U8_NEXT(text.data(), offset, length, c);
    if (c < 0) return std::nullopt;
    points.push_back(c);
  }
  std::size_t first = 0, last = points.size();
  while (first < last && is_space(points[first])) ++first;
  while (last > first && is_space(points[last - 1])) --last;
  bool negative = false;
  if (first < last && (points[first] == '+' || points[first] == '-')) {
    negative = points[first] == '-';
    ++first;
  }
  if (first == last) return std::nullopt;
  unsigned long long value = 0;
  bool overflow = false;
  bool after_digit = false;
  for (std::size_t i = first; i < last; ++i) {
    if (points[i] == '_') {
      // An underscore needs a digit on both sides: "1_0" reads as 10, while "_1", "1__0" and "1_"
      // give nothing.
      if (!after_digit || i + 1 == last) return std::nullopt;
      after_digit = false;
      continue;
    }
    const int digit =
        u_charType(points[i]) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(points[i]) : -1;
    if (digit < 0) return std::nullopt;
    after_digit = true;
    // The test runs before the multiplication, and the flag stays set once the unsigned value
    // wraps. Reading goes on, so a bad character further along still gives nothing rather than the
    // range error.
    if (value > (~0ULL - 9) / 10) overflow = true;
    value = value * 10 + static_cast<unsigned>(digit);
  }
  if (!after_digit) return std::nullopt;
  // The sign is settled before the overflow test, so a negative number of any length gives -1
  // without an error, and "-0" gives 0.
  if (negative) return value == 0 ? 0 : -1;  // every negative index reads as no entry
  if (overflow || value > static_cast<unsigned long long>(INT64_MAX))
    throw_error(ErrorCode::xlsx_shared_string_index_out_of_range, text);
  return static_cast<std::int64_t>(value);
}

std::string value_text(const xmlNode* cell) {
  for (const xmlNode* child = cell->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE ||
        std::string_view(reinterpret_cast<const char*>(child->name)) != "v")
      continue;
    std::string text;
    // Reading stops at the first nested element, so `<v>12<x/>3</v>` gives "12"; a comment between
    // two pieces of text is stepped over.
    for (const xmlNode* part = child->children; part != nullptr && part->type != XML_ELEMENT_NODE;
         part = part->next) {
      if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) &&
          part->content != nullptr)
        text += reinterpret_cast<const char*>(part->content);
    }
    return text;
  }
  return std::string();
}

std::string cell_text(const xmlNode* cell, SharedStringStore& shared_strings,
                      const tabular::NumberStyles& styles) {
  const std::string_view type = attribute_value(cell, "t");
  if (type == "s") {
    // An index that does not parse gives an empty cell, not an error.
    const std::optional<std::int64_t> index = shared_string_index(value_text(cell));
    return index ? shared_strings.get(*index) : std::string();
  }
  if (type == "inlineStr") return inline_text(cell);
  const std::string_view kind = type.empty() ? "n" : type;
  return tabular::typed_cell_text(
      kind, value_text(cell), tabular::cell_number_style(styles, kind, attribute_value(cell, "s")),
      styles.epoch_1904);
}

std::vector<const xmlNode*> row_cells(const xmlNode* row) {
  std::vector<const xmlNode*> cells;
  for (const xmlNode* child = row->children; child != nullptr; child = child->next) {
    if (is_sheet_element(child, "c")) cells.push_back(child);
  }
  if (cells.size() > kMaxRowColumns)
    throw_error(ErrorCode::xlsx_row_too_many_cells, kMaxRowColumns);
  return cells;
}

std::vector<std::string> row_values(const xmlNode* row, SharedStringStore& shared_strings,
                                    const tabular::NumberStyles& styles,
                                    std::optional<std::size_t> wanted, bool all) {
  const std::vector<const xmlNode*> cells = row_cells(row);
  std::vector<std::string> values;
  std::vector<bool> seen;
  for (std::size_t position = 0; position < cells.size(); ++position) {
    const xmlNode* cell = cells[position];
    // A cell without letters takes its position in the row, not the column after its predecessor:
    // the second cell lands in column 1 even when the first one is at C.
    const long long column = cell_column_index(cell, position);
    // Checked before the vectors grow, so a far-off reference cannot make them larger than the
    // column limit.
    if (column < 0 || column >= static_cast<long long>(kMaxRowColumns))
      throw_error(ErrorCode::xlsx_cell_column_beyond_limit, kMaxRowColumns);
    const auto at = static_cast<std::size_t>(column);
    // `seen` is kept apart from `values` because an empty text there may be either a gap or a cell
    // that was read as empty.
    if (seen.size() <= at) seen.resize(at + 1, false);
    if (seen[at]) throw_error(ErrorCode::xlsx_duplicate_cell_column, column_reference(at));
    seen[at] = true;
    if (values.size() <= at) values.resize(at + 1);
    std::string text;
    // `wanted` counts only when `all` is false. With `all` false and no `wanted`, the comparison
    // is true for each column, so no shared string is looked up.
    if (!all && wanted != at && attribute_value(cell, "t") == "s") {
      shared_strings.ensure_loaded();  // loads and checks the table as a full read would
    } else {
      text = cell_text(cell, shared_strings, styles);
    }
    validate_cell_text(text, "XLSX cell");
    values[at] = std::move(text);
  }
  return values;
}

}  // namespace pavix::regen::xlsx
