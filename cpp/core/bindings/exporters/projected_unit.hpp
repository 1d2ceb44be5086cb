// One unit as every writer sees it: itself, or its resolved or literalized copy when it (or
// one of its targets) holds tag records. Shared by the export projection's unit pass and the
// translation lookup of regeneration.
#pragma once

#include <Python.h>

#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::exporters {

// isinstance(value, cls), or the package's TypeError naming `expected`.
void expect_model_instance(PyObject* value, pavix::py::ModelClass cls, const char* expected);

// Whether the unit (a Data) or one of its targets carries tag records, so that writing it takes
// its projected copy; every target must be a TargetData.
bool has_tag_records(PyObject* data);

// `data` (a Data, checked) or its projected copy; a text that cannot be resolved is refused
// naming `unit_id` (a str) and the field.
pavix::py::Ref projected_unit(PyObject* data, bool resolve, PyObject* unit_id);

}  // namespace pavix::exporters
