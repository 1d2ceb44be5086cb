// A unit's round trip through the engines: read a Data into its record, let an engine
// rewrite the record without the interpreter lock, build a new Data from it. The names the
// placeholder bindings call; the work is done by record_extraction and record_building.
#pragma once

#include <Python.h>

#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/record_extraction.hpp"

namespace pavix::nativeformat {

struct ReadUnit {
  UnitRecord record;
};

inline ReadUnit read_unit(PyObject* data) {
  return {extract_data_record(data)};
}

inline PyObject* build_unit(const DataModelClasses& classes, ReadUnit&& unit) {
  return build_data_object(classes, unit.record);
}

inline PyObject* build_parts(const DataModelClasses& classes, const SegmentParts& parts) {
  return build_parts_list(classes, parts);
}

}  // namespace pavix::nativeformat
