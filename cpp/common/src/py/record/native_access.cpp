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

// ---- native access (the engine side; see NativeFields) ---------------------------------

// Releases the values a native build was given and did not store.
void release_given(PyObject* const* values, size_t count, uint32_t given) {
  for (size_t i = 0; i < count; ++i)
    if (given & (uint32_t{1} << i)) Py_DECREF(values[i]);
}

// Where each of `names` sits among the fields of `type`, when `type` is a record class of
// this copy named `class_name` that has them all; bit i of `class_fields` tells whether
// names[i] holds class instances (records, enumeration members).
bool native_positions(PyTypeObject* type, const char* class_name, const char* const* names,
                      size_t count, uint8_t* positions, uint32_t* class_fields) {
  if (!is_record_type(type)) return false;
  const RecordMeta* meta = meta_of(type);
  if (meta->qualname != class_name) return false;
  uint32_t classes = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t at = 0;
    while (at < meta->fields.size() && meta->fields[at].name != names[i]) ++at;
    if (at == meta->fields.size()) return false;
    positions[i] = static_cast<uint8_t>(at);
    if (meta->class_field[at]) classes |= uint32_t{1} << i;
  }
  *class_fields = classes;
  return true;
}

// The construction of a call, without its argument matching and value checks: the values
// come from binding code under the contract of NativeFields::build.
PyObject* native_build(PyTypeObject* type, const uint8_t* positions, size_t count,
                       uint32_t class_fields, PyObject* const* values, uint32_t given,
                       uint32_t shared, uint32_t deferred) {
  const RecordMeta* meta = meta_of(type);
  const size_t n = meta->fields.size();
  PyObject* self = alloc_blank(type);
  if (!self) {
    release_given(values, count, given);
    return nullptr;
  }
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < count; ++i)
    if (given & (uint32_t{1} << i)) slots[positions[i]] = values[i];
  // A deferred value stays until its field's first read where the field is read through a
  // getter; any other field has it made now (and checked as a class field's value is).
  for (uint32_t pending = given & deferred; pending != 0; pending &= pending - 1) {
    const size_t at = positions[std::countr_zero(pending)];
    if (at < kMostDeferredFields && meta->fields[at].deferrable) {
      deferred_fields(self) |= static_cast<uint16_t>(1u << at);
      continue;
    }
    PyObject* made = made_value(meta->fields[at], slots[at]);
    if (!made) {
      Py_DECREF(self);
      return nullptr;
    }
    Py_SETREF(slots[at], made);
  }
  // A value of a class field is still checked (a pointer comparison, as a rule): binding code
  // makes it by calling whatever class its module holds, which a program may have replaced.
  for (uint32_t pending = given & class_fields & ~deferred; pending != 0; pending &= pending - 1) {
    const Field& field = meta->fields[positions[std::countr_zero(pending)]];
    const Alternative& accepts = field.accepts.front();
    PyObject* value = slots[positions[std::countr_zero(pending)]];
    if (Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(accepts.cls)) continue;
    if (value == Py_None && field.nullable) continue;
    PyObject* stored = checked_value(field, value);
    if (!stored) {
      Py_DECREF(self);
      return nullptr;
    }
    // The same object, already held by the slot, unless a text became its member.
    Py_SETREF(slots[positions[std::countr_zero(pending)]], stored);
  }
  for (size_t i = 0; i < meta->required; ++i) {
    if (slots[i]) continue;
    std::array<PyObject*, kMaxFields> set{};
    std::copy(slots, slots + n, set.begin());
    raise_missing(meta, set);
    Py_DECREF(self);
    return nullptr;
  }
  // A shared dict stays shared only in a field read through the getter, which copies it
  // first; any other field gets its copy now.
  for (uint32_t pending = given & shared; pending != 0; pending &= pending - 1) {
    const size_t at = positions[std::countr_zero(pending)];
    if (at < kMostSharedFields && meta->fields[at].default_kind == DefaultKind::FreshDict) {
      shared_fields(self) |= uint32_t{1} << at;
      continue;
    }
    PyObject* copy = PyDict_Copy(slots[at]);
    if (!copy) {
      Py_DECREF(self);
      return nullptr;
    }
    Py_SETREF(slots[at], copy);
  }
  // Lazily defaulted fields stay empty: they are made on first read.
  for (const auto& [at, value] : meta->fixed_defaults)
    if (!slots[at]) slots[at] = Py_NewRef(value);
  set_state(self, kInitialised, true);
  track_unless_atomic(self, true);
  return self;
}

// The storage of a record for native readers, its deferred fields made first; null with an
// exception set when one cannot be made.
PyObject** native_slots(PyObject* record) {
  if (deferred_fields(record) && !make_all_deferred(record)) return nullptr;
  return slots_of(record);
}

// A record of this copy made by binding code's class call counts as read, like one it builds.
void local_count_as_read(PyObject* object) {
  if (is_record_type(Py_TYPE(object))) caller_fields(object) = 0;
}

const EngineCalls kLocalCalls{sizeof(EngineCalls), native_positions, native_build,
                              native_slots,        is_record_type,   kept_class,
                              local_count_as_read};

// The copy that made the classes, found once; null with an exception set when the core
// extension cannot be imported or publishes no matching capsule.
const EngineCalls* owning_engine() {
  static const EngineCalls* calls = nullptr;
  if (calls) return calls;
  // The capsule's lookup only imports the package and then reads attributes, which finds no
  // submodule not imported yet.
  Ref records(PyImport_ImportModule(kRecordsModule));
  if (!records) return nullptr;
  auto* found = static_cast<const EngineCalls*>(PyCapsule_Import(kCapsuleName, 0));
  if (!found) return nullptr;
  if (found->size != sizeof(EngineCalls)) {
    set_error(ErrorCode::extensions_of_different_builds);
    return nullptr;
  }
  calls = found;
  return calls;
}

PyObject* record_vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf,
                            PyObject* kwnames) {
  auto* type = reinterpret_cast<PyTypeObject*>(callable);
  return construct(meta_of(type), type, args, PyVectorcall_NARGS(nargsf), kwnames);
}

// Reached for blank creation during unpickling (no arguments), for explicit calls of
// __new__, and for classes derived from a record, which are refused.
PyObject* record_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
  if (type->tp_flags & Py_TPFLAGS_HEAPTYPE) {
    set_error(ErrorCode::record_subclassed, type->tp_base ? type->tp_base->tp_name : type->tp_name);
    return nullptr;
  }
  if (PyTuple_GET_SIZE(args) == 0 && (!kwds || PyDict_GET_SIZE(kwds) == 0)) {
    // Holds nothing yet: __setstate__ tracks it as it fills it.
    return alloc_blank(type);
  }
  return PyVectorcall_Call(reinterpret_cast<PyObject*>(type), args, kwds);
}

}  // namespace pavix::record::detail
