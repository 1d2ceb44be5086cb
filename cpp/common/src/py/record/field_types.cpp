#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "limits.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"
#include "record/cycle_collector.hpp"
#include "record/internal.hpp"

namespace pavix::record::detail {

using py::message_text;
using py::Ref;
using py::set_error;

// ---- building classes from tables -----------------------------------------------------

// Looks a dotted name up in the namespace: the first component as a key, the rest as
// attributes. Returns a new reference or null with an exception set.
PyObject* resolve_name(PyObject* ns, const std::string& dotted) {
  size_t dot = dotted.find('.');
  std::string head = dotted.substr(0, dot);
  PyObject* obj = PyDict_GetItemString(ns, head.c_str());
  if (!obj) {
    set_error(ErrorCode::record_table_unknown_name, head);
    return nullptr;
  }
  Ref current = Ref::borrow(obj);
  while (dot != std::string::npos) {
    size_t next = dotted.find('.', dot + 1);
    std::string attr = dotted.substr(dot + 1, next == std::string::npos ? next : next - dot - 1);
    current = Ref(PyObject_GetAttrString(current.get(), attr.c_str()));
    if (!current) return nullptr;
    dot = next;
  }
  return current.release();
}

std::string class_display_name(PyObject* cls) {
  Ref module(PyObject_GetAttrString(cls, "__module__"));
  Ref qual(PyObject_GetAttrString(cls, "__qualname__"));
  if (!module || !qual) {
    PyErr_Clear();
    return reinterpret_cast<PyTypeObject*>(cls)->tp_name;
  }
  std::string name = PyUnicode_AsUTF8(qual.get());
  std::string mod = PyUnicode_AsUTF8(module.get());
  return mod == "builtins" ? name : mod + "." + name;
}

// The Python name of what a field accepts, as an annotation would spell it.
const char* builtin_annotation(Accepts accepts) {
  switch (accepts) {
    case Accepts::kStr:
      return "str";
    case Accepts::kInt:
      return "int";
    case Accepts::kFloat:
      return "float";
    case Accepts::kBool:
      return "bool";
    case Accepts::kDict:
      return "dict";
    case Accepts::kList:
      return "list";
    case Accepts::kTuple:
      return "tuple";
    case Accepts::kBytes:
      return "bytes";
    case Accepts::kAnything:
      return "Any";
    case Accepts::kExactClass:
    case Accepts::kClassOrSubclass:
      break;
  }
  return nullptr;
}

Check builtin_check(Accepts accepts) {
  switch (accepts) {
    case Accepts::kStr:
      return Check::Str;
    case Accepts::kInt:
      return Check::Int;
    case Accepts::kFloat:
      return Check::Float;
    case Accepts::kBool:
      return Check::Bool;
    case Accepts::kDict:
      return Check::Dict;
    case Accepts::kList:
      return Check::List;
    case Accepts::kTuple:
      return Check::Tuple;
    case Accepts::kBytes:
      return Check::Bytes;
    case Accepts::kExactClass:
      return Check::Exact;
    case Accepts::kClassOrSubclass:
      return Check::Instance;
    case Accepts::kAnything:
      break;
  }
  return Check::Any;
}

// Resolves the field's type and derives the rejection message ("str or None",
// "pavix.data.structure.Plural or None") and the annotation ("str | None", "Plural | None").
bool resolve_type(Field& field, const FieldType& type, PyObject* ns) {
  std::string shown;
  std::string annotation;
  if (type.accepts == Accepts::kExactClass || type.accepts == Accepts::kClassOrSubclass) {
    if (!type.class_name) {
      set_error(ErrorCode::record_field_names_no_class, field.name);
      return false;
    }
    PyObject* cls = resolve_name(ns, type.class_name);
    if (!cls) return false;
    if (!PyType_Check(cls)) {
      Py_DECREF(cls);
      set_error(ErrorCode::record_table_names_no_class, type.class_name);
      return false;
    }
    field.accepts.push_back({builtin_check(type.accepts), cls});
    shown = class_display_name(cls);
    annotation = type.class_name;
  } else {
    if (type.accepts == Accepts::kAnything) field.any = true;
    field.accepts.push_back({builtin_check(type.accepts)});
    annotation = builtin_annotation(type.accepts);
    shown = type.accepts == Accepts::kAnything ? "any" : annotation;
  }
  if (type.none_allowed) {
    field.nullable = true;
    shown += " or None";
    annotation += " | None";
  }
  field.expected = shown;
  field.annotation = annotation;
  return true;
}

bool resolve_default(Field& field, const FieldDefault& given, PyObject* ns) {
  PyObject* value = nullptr;
  switch (given.kind) {
    case DefaultIs::kRequired:
      return true;
    case DefaultIs::kEmptyDict:
      field.default_kind = DefaultKind::FreshDict;
      return true;
    case DefaultIs::kEmptyList:
      field.default_kind = DefaultKind::FreshList;
      return true;
    case DefaultIs::kNewInstance:
      field.default_kind = DefaultKind::FreshInstance;
      field.default_object = resolve_name(ns, given.text);
      return field.default_object != nullptr;
    case DefaultIs::kNone:
      value = Py_NewRef(Py_None);
      break;
    case DefaultIs::kFalse:
    case DefaultIs::kTrue:
      value = PyBool_FromLong(given.kind == DefaultIs::kTrue);
      break;
    case DefaultIs::kInteger:
      value = PyLong_FromLongLong(given.integer);
      break;
    case DefaultIs::kText:
      value = PyUnicode_FromString(given.text);
      break;
    case DefaultIs::kEmptyTuple:
      value = PyTuple_New(0);
      break;
    case DefaultIs::kNamedValue:
      value = resolve_name(ns, given.text);
      break;
  }
  field.default_kind = DefaultKind::Value;
  field.default_object = value;
  return value != nullptr;
}

// Whether the field holds members of exactly one enumeration class: such a value, held for
// the life of its class, can never be part of a garbage cycle.
bool resolve_enumeration(Field& field) {
  if (field.accepts.size() != 1 || field.accepts.front().check != Check::Exact) return true;
  Ref enum_module(PyImport_ImportModule("enum"));
  Ref enum_class(enum_module ? PyObject_GetAttrString(enum_module.get(), "Enum") : nullptr);
  if (!enum_class) return false;
  const int derived = PyObject_IsSubclass(field.accepts.front().cls, enum_class.get());
  if (derived < 0) return false;
  field.enumeration = derived == 1;
  return true;
}

// Whether the field accepts a value the engine may let out of the cycle collector with its
// record: an exact list or dict, or a record of a class that is not sealed (a sealed one
// leaves only when it holds nothing that could ever take part in a cycle).
bool may_hold_changeable(const Field& field) {
  for (const Alternative& alt : field.accepts) {
    if (alt.check == Check::Any || alt.check == Check::Dict || alt.check == Check::List)
      return true;
    if (!alt.cls) continue;
    auto* cls = reinterpret_cast<PyTypeObject*>(alt.cls);
    if (is_record_type(cls)) {
      if (!meta_of(cls)->sealed) return true;
    } else if (PyType_IsSubtype(&PyList_Type, cls) || PyType_IsSubtype(&PyDict_Type, cls)) {
      return true;
    }
  }
  return false;
}

}  // namespace pavix::record::detail
