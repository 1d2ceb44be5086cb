#include "data_model.hpp"

#include <nanobind/nanobind.h>

#include <string_view>

namespace pavix::nativeformat {
namespace {

using py::Ref;

Ref checked(PyObject* object) {
  if (!object) throw nanobind::python_error();
  return Ref(object);
}

// The module from the interpreter's module table, or through the normal import when it is
// not there yet (the table lookup alone is what a batch pays once the package is loaded).
Ref import_module(const char* name) {
  Ref dotted = checked(PyUnicode_FromString(name));
  Ref module(PyImport_GetModule(dotted.get()));
  if (PyErr_Occurred()) throw nanobind::python_error();
  // None in the table blocks the module; the import says so with its ImportError.
  if (module && module.get() != Py_None) return module;
  return checked(PyImport_Import(dotted.get()));
}

Ref lookup(PyObject* owner, const char* name) {
  return checked(PyObject_GetAttrString(owner, name));
}

Ref member_by_value(PyObject* enumeration, std::string_view value) {
  Ref text = checked(PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size())));
  return checked(PyObject_CallOneArg(enumeration, text.get()));
}

}  // namespace

DataModelClasses load_data_classes() {
  DataModelClasses c;
  Ref structure = import_module("pavix.data.structure");
  Ref tag_types = import_module("pavix.data.tag_types");
  PyObject* s = structure.get();
  c.translation_status = lookup(s, "TranslationStatus");
  c.adjacent_context = lookup(s, "AdjacentContext");
  c.base_structure = lookup(s, "BaseStructure");
  c.code_part = lookup(s, "CodePart");
  c.comment = lookup(s, "Comment");
  c.data = lookup(s, "Data");
  c.meta = lookup(s, "Meta");
  c.origin = lookup(s, "Origin");
  c.plural = lookup(s, "Plural");
  c.plural_category = lookup(s, "PluralCategory");
  PyObject* status = c.translation_status.get();
  using enum NativeStatus;
  c.statuses[static_cast<int>(Approved)] = lookup(status, "APPROVED");
  c.statuses[static_cast<int>(Draft)] = lookup(status, "DRAFT");
  c.statuses[static_cast<int>(New)] = lookup(status, "NEW");
  c.statuses[static_cast<int>(Rejected)] = lookup(status, "REJECTED");
  c.statuses[static_cast<int>(Reviewed)] = lookup(status, "REVIEWED");
  c.statuses[static_cast<int>(Translated)] = lookup(status, "TRANSLATED");
  c.statuses[kUnknownStatus] = lookup(status, "UNKNOWN");
  c.tags = lookup(s, "Tags");
  c.target_data = lookup(s, "TargetData");
  c.target_tags = lookup(s, "TargetTags");
  c.text_part = lookup(s, "TextPart");
  c.tie_data = lookup(tag_types.get(), "TieData");
  c.tie_type = lookup(tag_types.get(), "TieType");
  return c;
}

PyObject* tie_type_member(const DataModelClasses& classes, TagKind kind) {
  Ref& member = classes.tie_types.at(kind);
  if (!member) member = member_by_value(classes.tie_type.get(), tag_kind_name(kind));
  return member.get();
}

PyObject* plural_category_member(const DataModelClasses& classes, NativePluralCategory category) {
  Ref& member = classes.plural_categories.at(static_cast<std::size_t>(category));
  if (!member) {
    member = member_by_value(classes.plural_category.get(), plural_category_name(category));
  }
  return member.get();
}

}  // namespace pavix::nativeformat
