// The cells of one unit as a row of the tabular export layout, for the CSV and XLSX writers.
// Which part of a unit each column holds is decided once per export (by the layout rules of
// pavix.tabular, which name each column's part); the per-unit reading happens here, from the
// unit itself or from its projected record.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "unit/unit_record.hpp"

namespace pavix::tabular::binding {

// Whether the tabular export options `options` (a pavix.tabular.TabularExportOptions, whose
// fields are checked when it is made) write a header row.
inline bool writes_header(nanobind::handle options) {
  return nanobind::cast<bool>(options.attr("write_header"));
}

// The parts of one unit that its row's columns take: views into what was read.
struct RowParts {
  std::string_view source;
  std::string_view legacy_target;
  std::string_view status;  // the status cell, read when a column holds it
  std::string comment;      // the comment cell, joined when a column holds it
  // Per column: for a locale column, the text of the unit's target entry of that locale
  // (none without an entry: the cell is the legacy target).
  std::vector<std::optional<std::string_view>> locale_texts;
};

class RowProjection {
 public:
  // `columns`: one (part, locale) pair per column, the part one of "id", "source", "target"
  // (the legacy target), "status", "comment", "locale" (the target of `locale`) or "" (an
  // empty cell). `status_from_targets`: a unit's status cell is the first status of its
  // targets that is not "unknown" when it has one (a document without a single target).
  // `document_locale`: the document's target locale (None: it has none), for the writers'
  // rule of which translation a locale column takes.
  RowProjection(nanobind::handle columns, bool status_from_targets,
                nanobind::handle document_locale);

  std::size_t width() const { return columns_.size(); }

  // The cells of `unit` (a Data, checked) under `unit_id`. The views stay valid until the
  // next call, while `unit` is alive.
  const std::vector<std::string_view>& project(std::string_view unit_id, PyObject* unit);

  // The parts of `unit` (a Data, not checked here); the texts they view are kept in `keep`.
  void read_parts(std::string_view unit_id, PyObject* unit, RowParts& parts,
                  std::vector<pavix::py::Ref>& keep) const;

  // The parts of a unit from its record, without the interpreter; they view `record`.
  void record_parts(std::string_view unit_id, const unit::UnitRecord& record,
                    RowParts& parts) const;

  // The cells of the row of `parts` under `unit_id`, valid until the next call while what
  // they view is kept.
  const std::vector<std::string_view>& cells(std::string_view unit_id, const RowParts& parts);

 private:
  enum class Part : std::uint8_t { id, source, legacy_target, status, comment, locale, blank };
  struct Column {
    Part part;
    pavix::py::Ref locale;  // the locale of a Part::locale column
    std::string locale_text;
  };

  std::string_view status_text(std::string_view unit_id, PyObject* unit, PyObject* targets,
                               std::vector<pavix::py::Ref>& keep) const;
  std::string_view record_status(std::string_view unit_id, const unit::UnitRecord& record) const;

  std::vector<Column> columns_;
  bool status_from_targets_;
  pavix::py::Ref document_locale_;
  std::optional<std::string> document_locale_text_;
  bool needs_targets_ = false;
  bool needs_legacy_target_ = false;  // a column without a locale holds the translation
  bool needs_comment_ = false;
  std::vector<std::string_view> cells_;
  // What project() reads: the parts of its unit and what they view.
  RowParts parts_;
  std::vector<pavix::py::Ref> keep_;
};

}  // namespace pavix::tabular::binding
