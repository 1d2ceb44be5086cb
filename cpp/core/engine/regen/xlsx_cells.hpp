// Worksheet rows as the tabular layout rules see a sheet: cell texts addressed by column.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regen/xlsx_shared_strings.hpp"
#include "tabular/xlsx_workbook.hpp"

namespace pavix::regen::xlsx {

// The attribute `name` (in no namespace) of an element, or nothing when it has none.
std::optional<std::string_view> attribute(const xmlNode* node, const char* name);
// The same, with the empty text for a missing attribute.
std::string_view attribute_value(const xmlNode* node, const char* name);

// Column letters of a zero-based index: 0 is "A", 26 "AA", 16383 "XFD".
std::string column_reference(std::size_t index);

// The zero-based column of a cell from the letters leading its `r` reference, or
// `fallback_index` (its position among the row's cells) when it has none. Throws ValueError
// "Column reference <quoted> must use spreadsheet letters such as A or AB" for letters that
// are no column.
long long cell_column_index(const xmlNode* cell, std::size_t fallback_index);

// A shared-string index as Python's int() reads it (white space around, a sign, digits of any
// script, single underscores between digits), or nothing for any other text.
std::optional<std::int64_t> shared_string_index(std::string_view text);

// The text of a cell as the XLSX import reads it: a shared string, the runs of an inline
// string, or the import's text of a typed value ("True" for a boolean, the date a number
// formatted as a date stands for under `styles`, ...).
std::string cell_text(const xmlNode* cell, SharedStringStore& shared_strings,
                      const tabular::NumberStyles& styles);

// The `c` children of a row, in document order, checked against the cell-count limit.
std::vector<const xmlNode*> row_cells(const xmlNode* row);

// Cell texts indexed by column. Only the column `wanted` (when given) has its shared string
// looked up; the other shared-string cells read as the empty text, since their texts were
// checked when the table was loaded. Without `wanted` every text is read.
std::vector<std::string> row_values(const xmlNode* row, SharedStringStore& shared_strings,
                                    const tabular::NumberStyles& styles,
                                    std::optional<std::size_t> wanted = std::nullopt,
                                    bool all = true);

// The text of the first child element named "v" (any namespace), or the empty text.
std::string value_text(const xmlNode* cell);

}  // namespace pavix::regen::xlsx
