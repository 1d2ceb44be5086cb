// The record classes, enumerations and interned member names that the dump readers build
// records with; loaded from the public modules on first use.
#pragma once

#include <Python.h>

#include <array>

namespace pavix::io::dump {

// Interned member names, made once.
struct Names {
#define PAVIX_DUMP_NAMES(X)                                                                       \
  X(data)                                                                                         \
  X(source_locale) X(target_locale) X(target_locales) X(format_version) X(export_origin)          \
      X(export_timestamp) X(source_language) X(target_language) X(target_languages) X(extensions) \
          X(source) X(target) X(targets) X(plural) X(tags) X(meta) X(status) X(comments)          \
              X(previous_context) X(next_context) X(text) X(source_tag_map) X(target_tag_map)     \
                  X(source_parts) X(target_parts) X(tag_map) X(parts) X(id) X(type) X(attributes) \
                      X(attribute_data) X(position) X(order) X(pair_id) X(original_name)          \
                          X(original_text) X(ref) X(value) X(variant) X(count) X(category)        \
                              X(usage_count) X(last_used) X(first_used) X(created) X(updated)     \
                                  X(max_length) X(min_length) X(context) X(timestamp) X(origin)   \
                                      X(context_key) X(system) X(project) X(creator_id) X(unit_id)
#define PAVIX_DECLARE(name) PyObject* name = nullptr;
  PAVIX_DUMP_NAMES(PAVIX_DECLARE)
#undef PAVIX_DECLARE
  PyObject* none_text = nullptr;
  PyObject* default_version = nullptr;
  PyObject* empty_text = nullptr;
  PyObject* zero = nullptr;

  bool load() {
#define PAVIX_INTERN(name) \
  if (!(name = PyUnicode_InternFromString(#name))) return false;
    PAVIX_DUMP_NAMES(PAVIX_INTERN)
#undef PAVIX_INTERN
    none_text = PyUnicode_InternFromString("None");
    default_version = PyUnicode_InternFromString("0.1");
    empty_text = PyUnicode_InternFromString("");
    zero = PyLong_FromLong(0);
    return none_text && default_version && empty_text && zero;
  }
};

// A record class and the keyword names of its fields, in field order.
struct RecordClass {
  PyObject* cls = nullptr;
  PyObject* fields = nullptr;
};

// An enumeration looked up by exact value.
struct Enumeration {
  PyObject* cls = nullptr;
  PyObject* by_value = nullptr;  // the class's value-to-member map
};

struct Model {
  Names names;
  RecordClass base, data, target_data, tags, target_tags, tie_data, text_part, code_part, plural,
      meta, comment, origin, adjacent_context;
  Enumeration status, category, tie_type;
  PyObject* unknown_status = nullptr;
};

// The loaded model, or null with an exception set when the data-model modules cannot be
// imported (tried again on the next call).
const Model* model();

// Calls the record class with every field by keyword; consumes the values.
template <size_t N>
PyObject* build(const RecordClass& record, std::array<PyObject*, N>& values) {
  PyObject* result = nullptr;
  bool complete = true;
  for (PyObject* v : values) complete = complete && v;
  if (complete) result = PyObject_Vectorcall(record.cls, values.data(), 0, record.fields);
  for (PyObject* v : values) Py_XDECREF(v);
  return result;
}


}  // namespace pavix::io::dump
