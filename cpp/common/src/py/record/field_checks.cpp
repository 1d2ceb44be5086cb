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

// ---- field lookup and checks ----------------------------------------------------------

Py_ssize_t find_field(const RecordMeta* meta, PyObject* name) {
  const size_t n = meta->fields.size();
  for (size_t i = 0; i < n; ++i)
    if (meta->fields[i].interned == name) return static_cast<Py_ssize_t>(i);
  if (!PyUnicode_Check(name)) return -1;
  for (size_t i = 0; i < n; ++i) {
    int eq = PyUnicode_Compare(meta->fields[i].interned, name);
    if (eq == 0) return static_cast<Py_ssize_t>(i);
  }
  PyErr_Clear();
  return -1;
}

// The member of the string enumeration `cls` whose value is the text `value` (a new
// reference), or null with a ValueError naming the field and every value it accepts.
PyObject* enumeration_member(const Field& field, PyObject* cls, PyObject* value) {
  PyObject* member = PyObject_CallOneArg(cls, value);
  if (member || !PyErr_ExceptionMatches(PyExc_ValueError)) return member;
  PyErr_Clear();
  Ref members(PySequence_List(cls));
  if (!members) return nullptr;
  std::string allowed;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(members.get()); ++i) {
    Ref plain(PyObject_Str(PyList_GET_ITEM(members.get(), i)));
    Ref shown(plain ? PyObject_Repr(plain.get()) : nullptr);
    if (!shown) return nullptr;
    allowed += (i ? ", " : "") + message_text(shown.get());
  }
  Ref given(PyObject_Repr(value));
  if (!given) return nullptr;
  set_error(ErrorCode::record_enumeration_value, field.name, message_text(given.get()),
            reinterpret_cast<PyTypeObject*>(cls)->tp_name, allowed);
  return nullptr;
}

// The package's TypeError for a value a field does not take, led by the field's name:
// "Data.target: str or None object expected; got int".
void raise_field_expected(const Field& field, PyObject* value) {
  Ref name(py::type_display_name(value));
  if (!name) return;
  set_error(ErrorCode::record_field_object_expected, field.label, field.expected,
            message_text(name.get()));
}

// Returns a new reference to the value to store, or null with TypeError set.
PyObject* checked_value(const Field& field, PyObject* value) {
  if (field.any) return Py_NewRef(value);
  if (value == Py_None) {
    if (field.nullable) return Py_NewRef(value);
    raise_field_expected(field, value);
    return nullptr;
  }
  for (const Alternative& alt : field.accepts) {
    switch (alt.check) {
      case Check::Any:
        return Py_NewRef(value);
      case Check::Str:
        if (PyUnicode_Check(value)) return Py_NewRef(value);
        break;
      case Check::Int:
        if (PyLong_Check(value)) return Py_NewRef(value);
        break;
      case Check::Float:
        if (PyFloat_Check(value)) return Py_NewRef(value);
        if (PyLong_Check(value)) {
          double d = PyLong_AsDouble(value);
          if (d == -1.0 && PyErr_Occurred()) return nullptr;
          return PyFloat_FromDouble(d);
        }
        break;
      case Check::Bool:
        if (PyBool_Check(value)) return Py_NewRef(value);
        break;
      case Check::Dict:
        if (PyDict_Check(value)) return Py_NewRef(value);
        break;
      case Check::List:
        if (PyList_Check(value)) return Py_NewRef(value);
        break;
      case Check::Tuple:
        if (PyTuple_Check(value)) return Py_NewRef(value);
        break;
      case Check::Bytes:
        if (PyBytes_Check(value)) return Py_NewRef(value);
        break;
      case Check::Exact:
        if (reinterpret_cast<PyObject*>(Py_TYPE(value)) == alt.cls) return Py_NewRef(value);
        // A string enumeration's field takes its values as plain texts too.
        if (field.enumeration && PyUnicode_CheckExact(value) &&
            PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(alt.cls), &PyUnicode_Type))
          return enumeration_member(field, alt.cls, value);
        break;
      case Check::Instance: {
        int ok = PyObject_IsInstance(value, alt.cls);
        if (ok < 0) return nullptr;
        if (ok) return Py_NewRef(value);
        break;
      }
    }
  }
  raise_field_expected(field, value);
  return nullptr;
}

PyObject* construct(RecordMeta* meta, PyTypeObject* type, PyObject* const* args, size_t nargs,
                    PyObject* kwnames);

// What `deferred` makes for `field`, checked as a call checks it (a new reference), or null
// with an exception set.
PyObject* made_value(const Field& field, PyObject* deferred) {
  Ref made(make_deferred_value(deferred));
  return made ? checked_value(field, made.get()) : nullptr;
}

// Replaces the DeferredValue of field `idx` by the value it makes, checked as a call checks
// it. False with an exception set when it cannot be made or is not of the field's type.
bool make_deferred(PyObject* self, size_t idx) {
  if (!is_deferred(self, idx)) return true;
  Ref deferred = Ref::borrow(slots_of(self)[idx]);  // held while `make` runs
  Ref stored(made_value(meta_of(Py_TYPE(self))->fields[idx], deferred.get()));
  if (!stored) return false;
  // Making it may have run interpreter code that assigned the field meanwhile: that wins.
  if (slots_of(self)[idx] == deferred.get() && is_deferred(self, idx)) {
    Py_SETREF(slots_of(self)[idx], stored.release());
    deferred_fields(self) &= static_cast<uint16_t>(~(1u << idx));
  }
  return true;
}

// Every deferred field made.
bool make_all_deferred(PyObject* self) {
  for (unsigned pending = deferred_fields(self); pending != 0; pending &= pending - 1)
    if (!make_deferred(self, static_cast<size_t>(std::countr_zero(pending)))) return false;
  return true;
}

PyObject* default_value(const Field& field) {
  switch (field.default_kind) {
    case DefaultKind::Value:
      return Py_NewRef(field.default_object);
    case DefaultKind::FreshDict:
      return PyDict_New();
    case DefaultKind::FreshList:
      return PyList_New(0);
    case DefaultKind::FreshInstance: {
      auto* cls = reinterpret_cast<PyTypeObject*>(field.default_object);
      if (is_record_type(cls)) return construct(meta_of(cls), cls, nullptr, 0, nullptr);
      return PyObject_CallNoArgs(field.default_object);
    }
    case DefaultKind::Required:
      break;
  }
  set_error(ErrorCode::record_field_without_default);
  return nullptr;
}

}  // namespace pavix::record::detail
