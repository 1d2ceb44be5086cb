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

// ---- object protocol ------------------------------------------------------------------

// The trashcan defers freeing of deeply nested records, so a long chain of records
// (a document whose items are another document, ...) cannot exhaust the C stack.
void record_dealloc(PyObject* self) {
  PyObject_GC_UnTrack(self);
  forget_handed_out(self);
  Py_TRASHCAN_BEGIN(self, record_dealloc);
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i) Py_CLEAR(slots[i]);
  if (PyObject** note = note_slot(self)) Py_CLEAR(*note);
  Py_TYPE(self)->tp_free(self);
  Py_TRASHCAN_END
}

// A deferred value holds no references and is no interpreter value, and a shared dict is
// the process's (see NativeFields::build), which nobody may be handed: neither is visited.
// The collector traverses only what it tracks: a record out of it is traversed for a caller
// (gc.get_referents), who is handed what it holds, so it rejoins the collector first.
int record_traverse(PyObject* self, visitproc visit, void* arg) {
  if (!PyObject_GC_IsTracked(self)) rejoin(self);
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i)
    if (!is_deferred(self, i) && !is_shared(self, i)) Py_VISIT(slots[i]);
  if (PyObject** note = note_slot(self)) Py_VISIT(*note);
  return 0;
}

int record_clear(PyObject* self) {
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i) Py_CLEAR(slots[i]);
  if (PyObject** note = note_slot(self)) Py_CLEAR(*note);
  deferred_fields(self) = 0;
  shared_fields(self) = 0;
  return 0;
}

int store_field(PyObject* self, Py_ssize_t idx, PyObject* value) {
  const Field& field = meta_of(Py_TYPE(self))->fields[idx];
  PyObject* stored = checked_value(field, value);
  if (!stored) return -1;
  note_stored(self, static_cast<size_t>(idx), stored);
  Py_XSETREF(slots_of(self)[idx], stored);
  mark_caller_field(self, static_cast<size_t>(idx));
  if (static_cast<size_t>(idx) < kMostSharedFields) shared_fields(self) &= ~(uint32_t{1} << idx);
  if (static_cast<size_t>(idx) < kMostDeferredFields)
    deferred_fields(self) &= static_cast<uint16_t>(~(1u << idx));
  return 0;
}

// The value of field `idx`, making a lazily defaulted one now, for the record's own use (its
// comparison and repr hand values to nothing that keeps them). Borrowed; null with an
// exception set when the field is unset and has no fresh default (a blank record).
PyObject* own_field_value(PyObject* self, size_t idx) {
  PyObject** slot = &slots_of(self)[idx];
  if (*slot) return make_deferred(self, idx) && own_field(self, idx) ? *slot : nullptr;
  RecordMeta* meta = meta_of(Py_TYPE(self));
  const Field& field = meta->fields[idx];
  if (!field.lazy()) {
    set_error(ErrorCode::record_field_missing, meta->qualname, field.name);
    return nullptr;
  }
  *slot = default_value(field);
  // Not handed out yet: a fresh list of a record out of the collector stays out with it.
  if (*slot && PyList_CheckExact(*slot) && !PyObject_GC_IsTracked(self)) PyObject_GC_UnTrack(*slot);
  return *slot;
}

// The same for a value handed to a caller.
PyObject* field_value(PyObject* self, size_t idx) {
  PyObject* value = own_field_value(self, idx);
  hand_out(self, idx, value);
  return value;
}

bool materialize_all(PyObject* self) {
  if (!make_all_deferred(self)) return false;
  RecordMeta* meta = meta_of(Py_TYPE(self));
  for (size_t i = 0; i < meta->fields.size(); ++i)
    if (meta->fields[i].lazy() && !slots_of(self)[i] && !own_field_value(self, i)) return false;
  return true;
}

// Every field of its own, before the values are handed out together (pickling, copying).
bool own_all(PyObject* self) {
  for (uint32_t pending = shared_fields(self); pending != 0; pending &= pending - 1)
    if (!own_field(self, static_cast<size_t>(std::countr_zero(pending)))) return false;
  return true;
}

PyObject* lazy_get(PyObject* self, void* closure) {
  PyObject* value = field_value(self, reinterpret_cast<size_t>(closure));
  return value ? Py_NewRef(value) : nullptr;
}

int record_setattro(PyObject* self, PyObject* name, PyObject* value) {
  RecordMeta* meta = meta_of(Py_TYPE(self));
  Py_ssize_t idx = find_field(meta, name);
  if (idx < 0) return PyObject_GenericSetAttr(self, name, value);
  if (meta->frozen) {
    set_error(value ? ErrorCode::frozen_field_assigned : ErrorCode::frozen_field_deleted,
              message_text(name));
    return -1;
  }
  if (!value) {
    set_error(ErrorCode::record_attribute_not_deletable, meta->qualname, message_text(name));
    return -1;
  }
  return store_field(self, idx, value);
}

PyObject* record_richcompare(PyObject* self, PyObject* other, int op) {
  if ((op != Py_EQ && op != Py_NE) || Py_TYPE(other) != Py_TYPE(self)) Py_RETURN_NOTIMPLEMENTED;
  if (!materialize_all(self) || !materialize_all(other)) return nullptr;
  const RecordMeta* meta = meta_of(Py_TYPE(self));
  // Held: a field's __eq__ may drop either record.
  Ref held_self = Ref::borrow(self);
  Ref held_other = Ref::borrow(other);
  PyObject** a = slots_of(self);
  PyObject** b = slots_of(other);
  bool equal = true;
  for (size_t i = 0; i < meta->fields.size() && equal; ++i) {
    if (!a[i] || !b[i]) {
      equal = a[i] == b[i];
      continue;
    }
    // A changeable value meets __eq__ methods that may be the caller's: a list or dict
    // subclass's on the other side, or those of the items and of the records nested in them.
    // Both records and their containers are in the collector before any runs, field by field,
    // since a look set off by an earlier field's comparison may have let them out again.
    if (!cannot_cycle(meta->fields[i], a[i]) || !cannot_cycle(meta->fields[i], b[i])) {
      rejoin(self);
      rejoin(other);
    }
    // Held: a field's __eq__ may reassign the fields of either record.
    Ref left = Ref::borrow(a[i]);
    Ref right = Ref::borrow(b[i]);
    int r = PyObject_RichCompareBool(left.get(), right.get(), Py_EQ);
    if (r < 0) return nullptr;
    equal = r == 1;
  }
  return PyBool_FromLong((op == Py_EQ) == equal);
}

PyObject* fields_tuple(PyObject* self) {
  if (!materialize_all(self)) return nullptr;
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(n));
  if (!tuple) return nullptr;
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i)
    PyTuple_SET_ITEM(tuple, i, Py_NewRef(slots[i] ? slots[i] : Py_None));
  return tuple;
}

// The recursion guard of repr and ==: a cycle made through __setstate__ or a very deep
// chain of records raises RecursionError instead of exhausting the C stack.
Py_hash_t record_hash(PyObject* self) {
  if (Py_EnterRecursiveCall(" while hashing a record")) return -1;
  Ref values(fields_tuple(self));
  const Py_hash_t hash = values ? PyObject_Hash(values.get()) : -1;
  Py_LeaveRecursiveCall();
  return hash;
}

PyObject* record_repr(PyObject* self) {
  RecordMeta* meta = meta_of(Py_TYPE(self));
  int rc = Py_ReprEnter(self);
  if (rc != 0) return rc > 0 ? PyUnicode_FromFormat("%s(...)", meta->qualname.c_str()) : nullptr;
  if (!materialize_all(self)) {
    Py_ReprLeave(self);
    return nullptr;
  }
  Ref parts(PyList_New(0));
  PyObject** slots = slots_of(self);
  for (size_t i = 0; parts && i < meta->fields.size(); ++i) {
    if (!slots[i]) continue;
    Ref value = Ref::borrow(slots[i]);  // held while its repr runs interpreter code
    Ref part(PyUnicode_FromFormat("%U=%R", meta->fields[i].interned, value.get()));
    if (!part || PyList_Append(parts.get(), part.get()) < 0) parts = Ref();
  }
  PyObject* result = nullptr;
  if (parts) {
    Ref sep(PyUnicode_FromString(", "));
    Ref body(sep ? PyUnicode_Join(sep.get(), parts.get()) : nullptr);
    if (body) result = PyUnicode_FromFormat("%s(%U)", meta->qualname.c_str(), body.get());
  }
  Py_ReprLeave(self);
  return result;
}

PyObject* record_state(PyObject* self) {
  RecordMeta* meta = meta_of(Py_TYPE(self));
  if (!materialize_all(self) || !own_all(self)) return nullptr;
  Ref state(PyDict_New());
  if (!state) return nullptr;
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < meta->fields.size(); ++i) {
    if (!slots[i]) continue;
    hand_out(self, i, slots[i]);  // the values go to the caller
    if (PyDict_SetItem(state.get(), meta->fields[i].interned, slots[i]) < 0) return nullptr;
  }
  return state.release();
}

PyObject* record_reduce(PyObject* self, PyObject*) {
  Ref state(record_state(self));
  if (!state) return nullptr;
  return Py_BuildValue("O(O)O", g_newobj, reinterpret_cast<PyObject*>(Py_TYPE(self)), state.get());
}

// Restores through the checked fields. A frozen record accepts this once, on the blank
// object unpickling makes; afterwards it is as immutable as after construction (it may be
// hashed, cached and shared).
PyObject* record_setstate(PyObject* self, PyObject* state) {
  if (!PyDict_Check(state)) {
    py::raise_expected("dict", state);
    return nullptr;
  }
  RecordMeta* meta = meta_of(Py_TYPE(self));
  // A copy of the items: checking a value can run interpreter code (an __instancecheck__)
  // that changes the caller's dict.
  Ref items(PyDict_Items(state));
  if (!items) return nullptr;
  const Py_ssize_t n = PyList_GET_SIZE(items.get());
  // A restored record (unpickling, copy.deepcopy) counts as read: its state does not say
  // which of its values a caller gave.
  const uint8_t set_by_caller = caller_fields(self);
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* key = PyTuple_GET_ITEM(PyList_GET_ITEM(items.get(), i), 0);
    PyObject* value = PyTuple_GET_ITEM(PyList_GET_ITEM(items.get(), i), 1);
    Py_ssize_t idx = find_field(meta, key);
    if (idx < 0) {
      set_error(ErrorCode::record_field_missing, meta->qualname, message_text(key));
      return nullptr;
    }
    if (meta->frozen && has_state(self, kInitialised)) {
      set_error(ErrorCode::frozen_field_assigned, message_text(key));
      return nullptr;
    }
    if (store_field(self, idx, value) < 0) return nullptr;
  }
  caller_fields(self) = set_by_caller;
  set_state(self, kInitialised, true);
  Py_RETURN_NONE;
}

PyMethodDef g_methods[] = {
    {"__reduce__", record_reduce, METH_NOARGS, nullptr},
    {"__setstate__", record_setstate, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace pavix::record::detail
