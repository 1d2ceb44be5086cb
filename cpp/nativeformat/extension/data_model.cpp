#include "data_model.hpp"

#include "pavix/py/pyref.hpp"

namespace pavix::nativeformat {

const DataModel* data_model() {
  static DataModel model;
  if (model.data) return &model;
  py::Ref structure(PyImport_ImportModule("pavix.data.structure"));
  if (!structure) return nullptr;
  DataModel loaded;
  loaded.data = PyObject_GetAttrString(structure.get(), "Data");
  loaded.target_data = PyObject_GetAttrString(structure.get(), "TargetData");
  loaded.kw_source = PyUnicode_InternFromString("source");
  if (!loaded.data || !loaded.target_data || !loaded.kw_source) return nullptr;
  model = loaded;
  return &model;
}

}  // namespace pavix::nativeformat
