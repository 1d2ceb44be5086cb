// The record classes, enumerations and interned member names that the dump readers build
// records with. Classes are looked up in their public modules at every use (the toolkit's
// policy), so a class replaced in its module is obeyed at once.
#pragma once

#include <Python.h>

#include <array>

#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::io::dump {

// clang-format off
#define PAVIX_DUMP_NAMES(X)                                                                  \
  X(data) X(source_locale) X(target_locale) X(target_locales) X(format_version)              \
  X(export_origin) X(export_timestamp) X(source_language) X(target_language)                  \
  X(target_languages) X(extensions) X(source) X(target) X(targets) X(plural) X(tags) X(meta)  \
  X(status) X(comments) X(previous_context) X(next_context) X(text) X(source_tag_map)         \
  X(target_tag_map) X(source_parts) X(target_parts) X(tag_map) X(parts) X(id) X(type)         \
  X(attributes) X(attribute_data) X(position) X(order) X(pair_id) X(original_name)            \
  X(original_text) X(ref) X(value) X(variant) X(count) X(category) X(usage_count)             \
  X(last_used) X(first_used) X(created) X(updated) X(max_length) X(min_length) X(context)     \
  X(timestamp) X(origin) X(context_key) X(system) X(project) X(creator_id) X(unit_id)
// clang-format on

// Interned member names and constant values, made once and never released.
struct Names {
#define PAVIX_DECLARE(name) PyObject* name = nullptr;
  PAVIX_DUMP_NAMES(PAVIX_DECLARE)
#undef PAVIX_DECLARE
  PyObject* none_text = nullptr;
  PyObject* default_version = nullptr;
  PyObject* empty_text = nullptr;
  PyObject* zero = nullptr;

  bool load();
};

// A record class of a public module and the keyword names of its fields, in field order.
struct RecordClass {
  py::ModuleAttribute cls;
  py::KeywordNames fields;
};

struct Model {
  Names names;
  RecordClass base, data, target_data, tags, target_tags, tie_data, text_part, code_part, plural,
      meta, comment, origin, adjacent_context;
  py::ModuleAttribute status{"pavix.data.structure", "TranslationStatus"};
  py::ModuleAttribute category{"pavix.data.structure", "PluralCategory"};
  py::ModuleAttribute tie_type{"pavix.data.tag_types", "TieType"};

  Model();
};

// The model, or null with an exception set when its names cannot be made.
const Model* model();

// Calls the record class with every field by keyword; the values are consumed, also when
// one of them is null (an earlier failure), in which case nothing is called.
template <size_t N>
PyObject* build(const RecordClass& record, std::array<PyObject*, N>& values) {
  PyObject* result = nullptr;
  bool complete = true;
  for (PyObject* v : values) complete = complete && v;
  if (complete) {
    py::Ref cls = record.cls.get();
    if (cls) result = PyObject_Vectorcall(cls.get(), values.data(), 0, record.fields.tuple());
  }
  for (PyObject* v : values) Py_XDECREF(v);
  return result;
}

// The member of `enumeration` whose value is exactly `text` (a str): a new reference; null
// without an exception when no member has that value; null with an exception on failure.
PyObject* enum_member_by_value(const py::ModuleAttribute& enumeration, PyObject* text);

// The default status, TranslationStatus.UNKNOWN: a new reference or null with an exception.
PyObject* unknown_status(const Model& model);

}  // namespace pavix::io::dump
