#include "data_model.hpp"

#include <initializer_list>

#include "pavix/py/pyref.hpp"

namespace pavix::nativeformat {
namespace {

PyObject* field_names(std::initializer_list<const char*> names) {
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(names.size()));
  if (!tuple) return nullptr;
  Py_ssize_t i = 0;
  for (const char* name : names) {
    PyObject* interned = PyUnicode_InternFromString(name);
    if (!interned) {
      Py_DECREF(tuple);
      return nullptr;
    }
    PyTuple_SET_ITEM(tuple, i++, interned);
  }
  return tuple;
}

bool load(DataModel& out) {
  py::Ref structure(PyImport_ImportModule("pavix.data.structure"));
  if (!structure) return false;
  py::Ref tag_types(PyImport_ImportModule("pavix.data.tag_types"));
  if (!tag_types) return false;
  out.data = PyObject_GetAttrString(structure.get(), "Data");
  out.target_data = PyObject_GetAttrString(structure.get(), "TargetData");
  out.tags = PyObject_GetAttrString(structure.get(), "Tags");
  out.target_tags = PyObject_GetAttrString(structure.get(), "TargetTags");
  out.text_part = PyObject_GetAttrString(structure.get(), "TextPart");
  out.code_part = PyObject_GetAttrString(structure.get(), "CodePart");
  out.tie_data = PyObject_GetAttrString(tag_types.get(), "TieData");
  out.tie_type = PyObject_GetAttrString(tag_types.get(), "TieType");
  out.kw_source = PyUnicode_InternFromString("source");
  out.data_fields = field_names({"source", "target", "targets", "plural", "tags", "meta", "status",
                                 "comments", "previous_context", "next_context", "extensions"});
  out.target_data_fields =
      field_names({"text", "status", "tags", "plural", "meta", "comments", "extensions"});
  out.tags_fields =
      field_names({"source_tag_map", "target_tag_map", "source_parts", "target_parts"});
  out.target_tags_fields = field_names({"tag_map", "parts"});
  out.text_part_fields = field_names({"value"});
  out.code_part_fields = field_names({"ref"});
  out.tie_data_fields = field_names({"id", "type", "attributes", "attribute_data", "position",
                                     "order", "pair_id", "original_name", "original_text"});
  for (PyObject* loaded :
       {out.data, out.target_data, out.tags, out.target_tags, out.text_part, out.code_part,
        out.tie_data, out.tie_type, out.kw_source, out.data_fields, out.target_data_fields,
        out.tags_fields, out.target_tags_fields, out.text_part_fields, out.code_part_fields,
        out.tie_data_fields}) {
    if (!loaded) return false;
  }
  return true;
}

}  // namespace

const DataModel* data_model() {
  // Loaded under the interpreter lock; a failed load is retried on the next call.
  static DataModel model;
  if (model.data) return &model;
  DataModel loaded;
  if (!load(loaded)) return nullptr;
  model = loaded;
  return &model;
}

PyObject* tie_type_member(const DataModel& model, TagKind kind) {
  PyObject*& member = model.tie_types[kind];
  if (!member) {
    std::string_view name = tag_kind_name(kind);
    py::Ref text(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
    if (!text) return nullptr;
    member = PyObject_CallOneArg(model.tie_type, text.get());
  }
  return member;
}

PyObject* call_by_keyword(PyObject* cls, PyObject* fields, PyObject** args, Py_ssize_t count) {
  PyObject* result = nullptr;
  bool complete = true;
  for (Py_ssize_t i = 0; i < count; ++i) complete = complete && args[i] != nullptr;
  if (complete) result = PyObject_Vectorcall(cls, args, 0, fields);
  for (Py_ssize_t i = 0; i < count; ++i) Py_XDECREF(args[i]);
  return result;
}

}  // namespace pavix::nativeformat
