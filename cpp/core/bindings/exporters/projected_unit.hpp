// One unit as every writer sees it: itself, or its resolved or literalized copy when it (or
// one of its targets) holds tag records. Shared by the export projection's unit pass and the
// translation lookup of regeneration.
#pragma once

#include <Python.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/pyref.hpp"
#include "placeholder/export_record.hpp"
#include "record_binding/record_extraction.hpp"
#include "unit/unit_record.hpp"

namespace pavix::exporters {

// isinstance(value, cls), or the package's TypeError naming `expected`.
void expect_model_instance(PyObject* value, pavix::py::ModelClass cls, const char* expected);

// Whether the unit (a Data) or one of its targets carries tag records, so that writing it takes
// its projected copy; every target must be a TargetData.
bool has_tag_records(PyObject* data);

// `data` (a Data, checked) or its projected copy; a text that cannot be resolved is refused
// naming `unit_id` (a str) and the field. An edited text's codes without a token in it go, or
// stay (`unplaced`, see placeholder::UnplacedCodes).
pavix::py::Ref projected_unit(
    PyObject* data, bool resolve, PyObject* unit_id,
    placeholder::UnplacedCodes unplaced = placeholder::UnplacedCodes::dropped);

// The (unit id, unit) of `item`, a tuple of a str and any object; else the package's
// TypeError naming what was expected.
std::pair<PyObject*, PyObject*> expect_unit_pair(PyObject* item);

// For the writers that project natively: read with the lock held, the record of `data` (a
// Data, checked) when it holds tag records, which project_record then projects without the
// lock; nothing when the unit is written as it stands.
std::optional<unit::UnitRecord> record_to_project(PyObject* data);

// The same for the writers that read texts only: the unit's codes that are still packed are
// left in `packed` (cleared first), for the overload of project_record below.
std::optional<unit::UnitRecord> record_to_project(PyObject* data,
                                                  nativeformat::PackedCodes& packed);

// The same for the writers that read a unit's texts alone: the record holds its texts and
// codes only (nativeformat::extract_texts_record).
std::optional<unit::UnitRecord> texts_to_project(PyObject* data, nativeformat::PackedCodes& packed);

// `record` resolved or literalized in place; a text that cannot be resolved is refused
// naming `unit_id` and the field. Touches no interpreter object.
void project_record(unit::UnitRecord& record, bool resolve, std::string_view unit_id,
                    placeholder::UnplacedCodes unplaced = placeholder::UnplacedCodes::dropped);

// The same for a record read with its codes left in `packed`: its texts come out as above,
// written straight from the packed bytes where every code is a runtime placeholder; its codes
// are not all filled in. Touches no interpreter object.
void project_record(unit::UnitRecord& record, const nativeformat::PackedCodes& packed, bool resolve,
                    std::string_view unit_id);

// The source of a unit without a target or target entries whose codes lie packed in `tags`,
// written into `written` as project_record makes it, straight from the packed bytes; false
// when a code is not a runtime placeholder the source names in order, and the unit needs the
// full step. Touches no interpreter object.
bool project_packed_source(std::string_view source, std::string_view tags, bool resolve,
                           std::string& written);

// A record's optional text as a view.
inline std::optional<std::string_view> record_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace pavix::exporters
