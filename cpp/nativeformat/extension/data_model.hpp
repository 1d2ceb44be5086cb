// The data-model classes of the core package, imported by name on first use. Native code
// builds records by calling these public classes with keyword arguments.
#pragma once

#include <Python.h>

#include <array>

#include "unit/tag_kind.hpp"

namespace pavix::nativeformat {

// The binding code works on the native unit records throughout.
using namespace ::pavix::unit;

struct DataModel {
  PyObject* data = nullptr;         // pavix.data.structure.Data
  PyObject* target_data = nullptr;  // pavix.data.structure.TargetData
  PyObject* tags = nullptr;         // pavix.data.structure.Tags
  PyObject* target_tags = nullptr;  // pavix.data.structure.TargetTags
  PyObject* text_part = nullptr;    // pavix.data.structure.TextPart
  PyObject* code_part = nullptr;    // pavix.data.structure.CodePart
  PyObject* tie_data = nullptr;     // pavix.data.tag_types.TieData
  PyObject* tie_type = nullptr;     // pavix.data.tag_types.TieType
  PyObject* kw_source = nullptr;    // interned keyword names

  // Keyword-name tuples, one per class, in field order.
  PyObject* data_fields = nullptr;
  PyObject* target_data_fields = nullptr;
  PyObject* tags_fields = nullptr;
  PyObject* target_tags_fields = nullptr;
  PyObject* text_part_fields = nullptr;
  PyObject* code_part_fields = nullptr;
  PyObject* tie_data_fields = nullptr;

  // TieType members by kind number, looked up by value on first use.
  mutable std::array<PyObject*, kTagKindCount> tie_types{};
};

// The TieType member of `kind` (borrowed), or null with an exception set.
PyObject* tie_type_member(const DataModel& model, TagKind kind);

// The cached classes; null with an exception set when the package cannot be imported.
const DataModel* data_model();

// Calls `cls` with `args` (new references, all consumed) as keywords named by `fields`.
// Returns a new reference, or null with an exception set.
PyObject* call_by_keyword(PyObject* cls, PyObject* fields, PyObject** args, Py_ssize_t count);

}  // namespace pavix::nativeformat
