#include "bindings/io/dump_model.hpp"

#include <initializer_list>

#include "pavix/py/pyref.hpp"

namespace pavix::io::dump {
namespace {

using py::Ref;

PyObject* field_names(std::initializer_list<PyObject*> names) {
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(names.size()));
  if (!tuple) return nullptr;
  Py_ssize_t i = 0;
  for (PyObject* name : names) {
    Py_INCREF(name);
    PyTuple_SET_ITEM(tuple, i++, name);
  }
  return tuple;
}

bool load_class(PyObject* module, const char* name, RecordClass& out,
                std::initializer_list<PyObject*> fields) {
  out.cls = PyObject_GetAttrString(module, name);
  out.fields = out.cls ? field_names(fields) : nullptr;
  return out.fields != nullptr;
}

bool load_enum(PyObject* module, const char* name, Enumeration& out) {
  out.cls = PyObject_GetAttrString(module, name);
  out.by_value = out.cls ? PyObject_GetAttrString(out.cls, "_value2member_map_") : nullptr;
  return out.by_value != nullptr;
}

bool load(Model& m) {
  Names& n = m.names;
  if (!n.load()) return false;
  Ref structure(PyImport_ImportModule("pavix.data.structure"));
  Ref tag_types(structure ? PyImport_ImportModule("pavix.data.tag_types") : nullptr);
  if (!tag_types) return false;
  PyObject* s = structure.get();
  return load_class(s, "BaseStructure", m.base,
                    {n.source_locale, n.target_locale, n.data, n.target_locales, n.format_version,
                     n.export_origin, n.export_timestamp, n.source_language, n.target_language,
                     n.target_languages, n.extensions}) &&
         load_class(s, "Data", m.data,
                    {n.source, n.target, n.targets, n.plural, n.tags, n.meta, n.status, n.comments,
                     n.previous_context, n.next_context, n.extensions}) &&
         load_class(s, "TargetData", m.target_data,
                    {n.text, n.status, n.tags, n.plural, n.meta, n.comments, n.extensions}) &&
         load_class(s, "Tags", m.tags,
                    {n.source_tag_map, n.target_tag_map, n.source_parts, n.target_parts}) &&
         load_class(s, "TargetTags", m.target_tags, {n.tag_map, n.parts}) &&
         load_class(tag_types.get(), "TieData", m.tie_data,
                    {n.id, n.type, n.attributes, n.attribute_data, n.position, n.order, n.pair_id,
                     n.original_name, n.original_text}) &&
         load_class(s, "TextPart", m.text_part, {n.value}) &&
         load_class(s, "CodePart", m.code_part, {n.ref}) &&
         load_class(s, "Plural", m.plural, {n.variant, n.count, n.category, n.extensions}) &&
         load_class(s, "Meta", m.meta,
                    {n.usage_count, n.last_used, n.first_used, n.created, n.updated, n.max_length,
                     n.min_length, n.extensions}) &&
         load_class(s, "Comment", m.comment,
                    {n.context, n.timestamp, n.origin, n.context_key, n.extensions}) &&
         load_class(s, "Origin", m.origin, {n.system, n.project, n.creator_id, n.extensions}) &&
         load_class(s, "AdjacentContext", m.adjacent_context,
                    {n.unit_id, n.source, n.target, n.extensions}) &&
         load_enum(s, "TranslationStatus", m.status) &&
         load_enum(s, "PluralCategory", m.category) &&
         load_enum(tag_types.get(), "TieType", m.tie_type) &&
         (m.unknown_status = PyObject_GetAttrString(m.status.cls, "UNKNOWN")) != nullptr;
}

}  // namespace

const Model* model() {
  // Loaded under the interpreter lock on first use; a failed load is tried again next time.
  static Model loaded;
  static bool ready = false;
  if (!ready) {
    Model fresh;
    if (!load(fresh)) return nullptr;
    loaded = fresh;
    ready = true;
  }
  return &loaded;
}


}  // namespace pavix::io::dump
