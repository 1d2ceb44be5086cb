// The target cells of one worksheet row: the row's unit id as the tabular import gives it, its
// replacement texts from the caller, and the row written back with inline-string cells.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "regen/xlsx_cells.hpp"
#include "regen/xlsx_shared_strings.hpp"
#include "regen/xlsx_sheet_output.hpp"
#include "regen/xlsx_worksheet.hpp"
#include "regen/xlsx_xml_reader.hpp"
#include "tabular/xlsx_row_number.hpp"

namespace pavix::regen::xlsx {

// The text begins or ends with white space in the Unicode sense, which the cell's text element
// must then preserve.
bool needs_preserve(std::string_view text);
// Throws the XML library's message for a text that XML 1.0 cannot carry.
void check_xml_text(std::string_view text);

class RowRewriter {
 public:
  RowRewriter(SharedStringStore& shared_strings, const tabular::NumberStyles& styles,
              const RowPlan& plan, const RowTargets& targets, SheetOutput& out,
              std::vector<std::string>& formula_cells)
      : shared_strings_(shared_strings),
        styles_(styles),
        plan_(plan),
        targets_(targets),
        out_(out),
        formula_cells_(formula_cells),
        texts_(plan.columns.size()) {}

  // `sheet_prefix` is the prefix bound to the SpreadsheetML namespace where the row stands
  // (empty for the default namespace), or nothing when it is not in scope.
  void rewrite(xmlNode* row, const std::optional<std::string>& sheet_prefix) {
    declare_ = !sheet_prefix;
    prefix_ = sheet_prefix && !sheet_prefix->empty() ? *sheet_prefix + ":" : std::string();
    const std::optional<std::string_view> reference = attribute(row, "r");
    const std::uint64_t number =
        tabular::next_xlsx_row_number(reference, previous_row_, "the worksheet");
    previous_row_ = number;
    row_number_ = reference ? std::string(*reference) : std::to_string(number);

    const std::optional<std::size_t> id_column =
        plan_.id_column >= 0 ? std::optional<std::size_t>(plan_.id_column) : std::nullopt;
    const std::vector<std::string> values =
        row_values(row, shared_strings_, styles_, id_column, false);
    // The import's header is sheet row 1, and its data rows are counted from the row after
    // it, rows the sheet leaves out included.
    const std::uint64_t first_data_row = plan_.skip_header ? 2 : 1;
    if (number < first_data_row) return put_node(out_, row);

    std::string unit_id;
    if (id_column && *id_column < values.size() && !values[*id_column].empty())
      unit_id = values[*id_column];
    else
      unit_id = "xlsx:" + std::to_string(number - first_data_row);

    for (auto& text : texts_) text.reset();
    targets_(unit_id, texts_);
    fill(row);
  }

 private:
  static bool holds_formula(const xmlNode* cell) {
    for (const xmlNode* child = cell->children; child != nullptr; child = child->next) {
      if (is_sheet_element(child, "f")) return true;
    }
    return false;
  }

  void fill(xmlNode* row) {
    const std::vector<const xmlNode*> cells = row_cells(row);
    std::vector<long long> columns(cells.size());
    for (std::size_t position = 0; position < cells.size(); ++position)
      columns[position] = cell_column_index(cells[position], position);

    std::unordered_map<const xmlNode*, std::string> replaced;
    std::map<long long, std::string> created;  // by column
    for (std::size_t pair = 0; pair < plan_.columns.size(); ++pair) {
      if (!texts_[pair]) continue;
      const long long column = plan_.columns[pair];
      if (column < 0 || column >= static_cast<long long>(kMaxRowColumns))
        throw_error(ErrorCode::xlsx_target_column_beyond_limit, kMaxRowColumns);
      const std::string& text = *texts_[pair];
      validate_cell_text(text, "XLSX replacement");
      check_xml_text(text);
      const xmlNode* cell = nullptr;
      for (std::size_t position = 0; position < cells.size() && cell == nullptr; ++position) {
        if (columns[position] == column) cell = cells[position];
      }
      if (cell == nullptr) {
        created[column] = text;
      } else if (holds_formula(cell)) {
        const std::string_view reference = attribute_value(cell, "r");
        formula_cells_.push_back(
            reference.empty() ? column_reference(static_cast<std::size_t>(column)) + row_number_
                              : std::string(reference));
      } else if (cell_text(cell, shared_strings_, styles_) != text) {
        replaced[cell] = text;
      }  // a cell that already reads as its translation keeps its bytes, type and style
    }
    if (replaced.empty() && created.empty()) return put_node(out_, row);
    write_row(row, cells, columns, replaced, created);
  }

  // An inline-string cell holding `text`, with the reference and style given (a cell that
  // had no reference keeps none).
  void put_cell(std::optional<std::string_view> reference, std::optional<std::string_view> style,
                std::string_view text) {
    out_.put("<");
    out_.put(prefix_);
    out_.put("c");
    if (declare_) {
      out_.put(" xmlns=\"");
      out_.put(kSheetNs);
      out_.put("\"");
    }
    if (reference) {
      out_.put(" r=\"");
      out_.attribute_text(*reference);
      out_.put("\"");
    }
    if (style) {
      out_.put(" s=\"");
      out_.attribute_text(*style);
      out_.put("\"");
    }
    out_.put(" t=\"inlineStr\"><");
    out_.put(prefix_);
    out_.put("is><");
    out_.put(prefix_);
    out_.put(needs_preserve(text) ? "t xml:space=\"preserve\">" : "t>");
    out_.text(text);
    out_.put("</");
    out_.put(prefix_);
    out_.put("t></");
    out_.put(prefix_);
    out_.put("is></");
    out_.put(prefix_);
    out_.put("c>");
  }

  void put_created(long long column, const std::string& text) {
    put_cell(column_reference(static_cast<std::size_t>(column)) + row_number_, std::nullopt, text);
  }

  void write_row(xmlNode* row, const std::vector<const xmlNode*>& cells,
                 const std::vector<long long>& columns,
                 const std::unordered_map<const xmlNode*, std::string>& replaced,
                 const std::map<long long, std::string>& created) {
    // Each new cell goes before the first cell of a greater column, or at the end.
    std::unordered_map<const xmlNode*, std::vector<const std::pair<const long long, std::string>*>>
        before;
    std::vector<const std::pair<const long long, std::string>*> at_end;
    for (const auto& item : created) {
      const xmlNode* next = nullptr;
      for (std::size_t position = 0; position < cells.size() && next == nullptr; ++position) {
        if (columns[position] > item.first) next = cells[position];
      }
      (next != nullptr ? before[next] : at_end).push_back(&item);
    }
    put_start_tag(out_, row);
    out_.put(">");
    for (xmlNode* child = row->children; child != nullptr; child = child->next) {
      if (const auto found = before.find(child); found != before.end()) {
        for (const auto* item : found->second) put_created(item->first, item->second);
      }
      if (const auto found = replaced.find(child); found != replaced.end()) {
        put_cell(attribute(child, "r"), attribute(child, "s"), found->second);
        continue;
      }
      put_node(out_, child);
    }
    for (const auto* item : at_end) put_created(item->first, item->second);
    put_end_tag(out_, row);
  }

  SharedStringStore& shared_strings_;
  const tabular::NumberStyles& styles_;
  const RowPlan& plan_;
  const RowTargets& targets_;
  SheetOutput& out_;
  std::vector<std::string>& formula_cells_;
  std::vector<std::optional<std::string>> texts_;
  std::string prefix_;
  bool declare_ = false;
  std::string row_number_;
  std::uint64_t previous_row_ = 0;
};

}  // namespace pavix::regen::xlsx
