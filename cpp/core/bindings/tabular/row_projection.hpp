// The cells of one unit as a row of the tabular export layout, for the CSV and XLSX writers.
// Which part of a unit each column holds is decided once per export (by the layout rules of
// pavix.tabular, which name each column's part); the per-unit reading happens here.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/py/pyref.hpp"

namespace pavix::tabular::binding {

class RowProjection {
 public:
  // `columns`: one (part, locale) pair per column, the part one of "id", "source", "target"
  // (the legacy target), "status", "comment", "locale" (the target of `locale`) or "" (an
  // empty cell). `status_from_targets`: a unit's status cell is the first status of its
  // targets that is not "unknown" when it has one (a document without a single target).
  RowProjection(nanobind::handle columns, bool status_from_targets);

  std::size_t width() const { return columns_.size(); }

  // The cells of `unit` (a Data, checked) under `unit_id`. The views stay valid until the
  // next call, while `unit` is alive.
  const std::vector<std::string_view>& project(std::string_view unit_id, PyObject* unit);

 private:
  enum class Part : std::uint8_t { id, source, legacy_target, status, comment, locale, blank };
  struct Column {
    Part part;
    pavix::py::Ref locale;  // the locale of a Part::locale column
  };

  std::string_view status_text(PyObject* unit, PyObject* targets);
  std::string_view comment_text(PyObject* unit);
  std::string_view locale_text(PyObject* targets, PyObject* locale, std::string_view legacy);
  std::string_view text_of(pavix::py::Ref value);

  std::vector<Column> columns_;
  bool status_from_targets_;
  bool needs_targets_ = false;
  bool needs_comment_ = false;
  std::vector<std::string_view> cells_;
  std::vector<pavix::py::Ref> keep_;  // what the cells view
  std::string comment_;
};

}  // namespace pavix::tabular::binding
