// When a record joins the cycle collector.
#pragma once

#include "record/handed_out.hpp"
#include "record/layout.hpp"

namespace pavix::record::detail {

// ---- the cycle collector ---------------------------------------------------------------
//
// As the interpreter does for tuples and dicts, a record stays out of the cycle collector
// while what it holds cannot take part in a cycle, so that the millions of records a document
// is made of cost full collections nothing. It returns to the collector the moment it could
// hold more: when a field is set to such a value, and when a changeable value it holds (a
// container, a record of a changeable class) is handed to interpreter code, which could make
// a cycle through it. Handing out is the only way to a record's values (shared dicts and
// deferred values are never handed out), so every field holding a changeable record is read
// through a getter.

// An untracked record of a sealed class: it holds, and will ever hold, only such values.
inline bool is_sealed_untracked(PyObject* value) {
  return is_record_type(Py_TYPE(value)) && meta_of(Py_TYPE(value))->sealed &&
         !PyObject_GC_IsTracked(value);
}

// Whether `value`, held in `field` and known to the caller (given to a call or an
// assignment, or handed out), keeps its record out of the collector: texts, numbers, None,
// enumeration members (which live as long as their class), untracked tuples and untracked
// records of sealed classes.
inline bool cannot_cycle(const Field& field, PyObject* value) {
  if (!PyObject_IS_GC(value) || field.enumeration) return true;
  if (PyTuple_CheckExact(value)) return !PyObject_GC_IsTracked(value);
  return is_sealed_untracked(value);
}

// The same for a value a native builder made and nobody else holds: also an untracked
// container or record behind a getter, which gives the record back to the collector (and
// the container too) before handing it out.
inline bool built_cannot_cycle(const Field& field, PyObject* value) {
  if (cannot_cycle(field, value)) return true;
  return field.guarded() && !PyObject_GC_IsTracked(value);
}

inline void track(PyObject* object) {
  if (!PyObject_GC_IsTracked(object)) PyObject_GC_Track(object);
}

// Field `idx`'s value is about to reach interpreter code.
inline void hand_out(PyObject* self, size_t idx, PyObject* value) {
  if (!value || cannot_cycle(meta_of(Py_TYPE(self))->fields[idx], value)) return;
  // Back out of the collector once the caller lets go of it (see record/handed_out.hpp). Held
  // meanwhile, so that the look at an earlier record holding this one (which a native caller
  // may read through a borrowed reference) finds both held by more than their holder.
  Py_INCREF(self);
  Py_INCREF(value);
  note_handed_out(self);
  Py_DECREF(value);
  Py_DECREF(self);
  track(self);
  // A container the builder left out returns too; the interpreter keeps it in from then on
  // as it keeps any other (an empty dict it tracks itself once it holds a container).
  if (PyList_CheckExact(value) || (PyDict_CheckExact(value) && PyDict_GET_SIZE(value) != 0))
    track(value);
}

// Field `idx` was set to `value` by a caller.
inline void note_stored(PyObject* self, size_t idx, PyObject* value) {
  if (!cannot_cycle(meta_of(Py_TYPE(self))->fields[idx], value)) track(self);
}

// A record just filled: into the collector unless all it holds cannot cycle. Deferred values
// hold nothing, and a shared dict holds texts and is never handed out.
inline void track_unless_atomic(PyObject* self, bool built) {
  const RecordMeta* meta = meta_of(Py_TYPE(self));
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < meta->fields.size(); ++i) {
    PyObject* value = slots[i];
    if (!value || is_deferred(self, i) || is_shared(self, i)) continue;
    const Field& field = meta->fields[i];
    if (built ? built_cannot_cycle(field, value) : cannot_cycle(field, value)) continue;
    PyObject_GC_Track(self);
    return;
  }
}

// Gives field `idx` a dict of its own when it still holds a shared one. False with an
// exception set when memory runs out.
inline bool own_field(PyObject* self, size_t idx) {
  if (idx >= kMostSharedFields) return true;
  const uint32_t bit = uint32_t{1} << idx;
  if (!(shared_fields(self) & bit)) return true;
  PyObject** slot = &slots_of(self)[idx];
  PyObject* copy = PyDict_Copy(*slot);
  if (!copy) return false;
  Py_SETREF(*slot, copy);
  shared_fields(self) &= ~bit;
  return true;
}

}  // namespace pavix::record::detail
