// Conversion between the package's units (Data) and the native UnitRecord the placeholder
// engine works on. Objects are read attribute by attribute, never by class, so look-alike
// objects convert the same way. Everything here runs with the interpreter lock held and
// throws nanobind::python_error with the interpreter's exception set.
#pragma once

#include <Python.h>

#include <vector>

#include "data_model.hpp"
#include "unit/unit_record.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::nativeformat {

// The fields of a target the engine does not touch, carried over into the new TargetData.
struct TargetCarryOver {
  py::Ref status, plural, meta, comments, extensions;
};

// A unit read for the engine: the record plus the untouched fields of the caller's unit.
struct ReadUnit {
  UnitRecord record;
  py::Ref plural, meta, status, comments, previous_context, next_context, extensions;
  std::vector<TargetCarryOver> targets;  // aligned with record.targets
};

ReadUnit read_unit(PyObject* data);

// A new Data from the engine's record and the carried-over fields (containers are copied,
// so the new unit shares no list or dict with the caller's).
PyObject* build_unit(const DataModel& model, ReadUnit&& unit);

PyObject* build_tag_map(const DataModel& model, const TagMap& tag_map);
PyObject* build_parts(const DataModel& model, const SegmentParts& parts);

}  // namespace pavix::nativeformat
