// The data-model classes of the core package, imported by name on first use. Native code
// builds records by calling these public classes with keyword arguments.
#pragma once

#include <Python.h>

namespace pavix::nativeformat {

struct DataModel {
  PyObject* data = nullptr;         // pavix.data.structure.Data
  PyObject* target_data = nullptr;  // pavix.data.structure.TargetData
  PyObject* kw_source = nullptr;    // interned keyword names
};

// The cached classes; null with an exception set when the package cannot be imported.
const DataModel* data_model();

}  // namespace pavix::nativeformat
