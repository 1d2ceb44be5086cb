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
// hold more: when a field is set to such a value, and before interpreter code can reach a
// changeable value it holds (a container, a record of a changeable class), which it could
// make a cycle through. The roads to a record's values are all the engine's: a getter (every
// field that can hold a changeable value is read through one), the traversal gc.get_referents
// runs, a comparison (which hands values to their __eq__), pickling and copying, and the
// native readers' checked fields (shared dicts and deferred values are never handed out).
// Whichever a caller takes, the record and every container it holds are tracked first, so a
// record in the collector never holds a container out of it.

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

// Whether the interpreter would keep a dict holding `object` in the collector.
inline bool may_be_tracked(PyObject* object) {
  return PyObject_IS_GC(object) && (!PyTuple_CheckExact(object) || PyObject_GC_IsTracked(object));
}

// A container of a record joins the collector with it; the interpreter keeps it in from then
// on as it keeps any other. A dict of plain values may stay out, as the interpreter leaves
// one: it tracks such a dict itself the moment anything that can be tracked is stored in it.
inline void track_container(PyObject* value) {
  if (PyList_CheckExact(value)) {
    track(value);
  } else if (PyDict_CheckExact(value) && !PyObject_GC_IsTracked(value)) {
    Py_ssize_t position = 0;
    PyObject *key = nullptr, *item = nullptr;
    while (PyDict_Next(value, &position, &key, &item)) {
      if (may_be_tracked(key) || may_be_tracked(item)) {
        PyObject_GC_Track(value);
        return;
      }
    }
  }
}

// `self` joins the collector, and every container it holds with it: the collector's traversal
// of a tracked record is also what gc.get_referents hands a caller.
inline void track_record(PyObject* self) {
  if (PyObject_GC_IsTracked(self)) return;
  PyObject_GC_Track(self);
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < meta_of(Py_TYPE(self))->fields.size(); ++i)
    if (slots[i] && !is_deferred(self, i) && !is_shared(self, i)) track_container(slots[i]);
}

// Interpreter code is about to reach what `self` holds: back into the collector, and among the
// records looked at again once the caller has let go (see record/handed_out.hpp). Held
// meanwhile, so that the look at an earlier record holding this one (which a native caller
// may read through a borrowed reference) finds it held by more than its holder.
inline void rejoin(PyObject* self) {
  Py_INCREF(self);
  note_handed_out(self);
  Py_DECREF(self);
  track_record(self);
}

// Field `idx`'s value is about to reach interpreter code; a container of the record is
// tracked with it.
inline void hand_out(PyObject* self, size_t idx, PyObject* value) {
  if (value && !cannot_cycle(meta_of(Py_TYPE(self))->fields[idx], value)) rejoin(self);
}

// Field `idx` was set to `value` by a caller.
inline void note_stored(PyObject* self, size_t idx, PyObject* value) {
  if (!cannot_cycle(meta_of(Py_TYPE(self))->fields[idx], value)) track_record(self);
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
    track_record(self);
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
