#include "pavix/py/record.hpp"
#include "pavix/py/error_translation.hpp"

#include <structmember.h>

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
#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::record {
namespace {

using py::message_text;
using py::Ref;
using py::set_error;

enum class Check { Any, Str, Int, Float, Bool, Dict, List, Tuple, Bytes, Exact, Instance };

struct Alternative {
  Check check;
  PyObject* cls = nullptr;  // for Exact and Instance
};

enum class DefaultKind { Required, Value, FreshDict, FreshList, FreshInstance };

struct Field {
  std::string name;
  PyObject* interned = nullptr;
  std::vector<Alternative> accepts;
  bool any = false;
  bool nullable = false;
  std::string expected;    // the accepted types as the type error names them
  std::string annotation;  // the accepted types as a Python annotation spells them
  DefaultKind default_kind = DefaultKind::Required;
  PyObject* default_object = nullptr;  // the value, or the class of a fresh instance
  bool deferrable = false;             // may hold a DeferredValue until its first read
  bool enumeration = false;            // holds members of exactly one enumeration class
  bool holds_records = false;          // holds records of a class that can be changed

  // Fresh containers and records are made on first access rather than at construction:
  // most units never touch their metadata, notes or extensions, and readers build millions.
  bool lazy() const {
    return default_kind == DefaultKind::FreshDict || default_kind == DefaultKind::FreshList ||
           default_kind == DefaultKind::FreshInstance;
  }
  // Read through a getter rather than straight from storage: the getter makes the value, and
  // gives the record back to the collector before a changeable value reaches a caller.
  bool guarded() const { return lazy() || deferrable || holds_records; }
};

struct RecordMeta {
  std::string full_name;
  std::string qualname;
  bool frozen = false;
  std::vector<Field> fields;
  std::vector<PyMemberDef> members;
  std::vector<PyGetSetDef> getsets;
  size_t required = 0;  // fields without default come first in every table
  // For native construction: the fields a call omitting them fills with a fixed value (their
  // position and the value, borrowed), and per field whether its values are class instances.
  std::vector<std::pair<size_t, PyObject*>> fixed_defaults;
  std::vector<bool> class_field;
  // Frozen, with every field read straight from storage: once out of the collector, a record
  // of this class can never hold anything that takes part in a cycle (as an untracked tuple).
  bool sealed = false;
};

struct RecordObject {
  PyObject_HEAD
      // Set once the record holds its fields (built by a call or restored by __setstate__): a
      // frozen record then refuses to have its state restored again.
      bool initialised;
  // Bit i: field i was given by a caller (a class call or an assignment), not by a native
  // builder: what a writer needs to tell the translation edited since a read from the one
  // read. Only the first fields have a bit; the byte sits in padding too.
  uint8_t set_by_caller;
  // Bit i: slots[i] holds a DeferredValue, made on the field's first read.
  uint16_t deferred;
  // Bit i: slots[i] holds a dict that other records share (see NativeFields::build); it is
  // replaced by a copy of its own before anything can reach it to change it. Both masks sit
  // in what would otherwise be padding.
  uint32_t shared;
  PyObject* slots[1];
};

// A record class is a statically laid out type followed by its metadata, so the metadata
// of any instance is one pointer hop away from its type.
struct RecordType {
  PyTypeObject type;
  RecordMeta* meta;
};

PyObject* g_newobj = nullptr;  // copyreg.__newobj__

RecordMeta* meta_of(PyTypeObject* type) {
  return reinterpret_cast<RecordType*>(type)->meta;
}

PyObject** slots_of(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->slots;
}

bool& initialised(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->initialised;
}

// Only the first fields can hold a shared dict: one bit each.
constexpr size_t kMostSharedFields = 32;

uint32_t& shared_fields(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->shared;
}

constexpr size_t kMostCallerFields = 8;

uint8_t& caller_fields(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->set_by_caller;
}

void mark_caller_field(PyObject* self, size_t idx) {
  if (idx < kMostCallerFields) caller_fields(self) |= static_cast<uint8_t>(1u << idx);
}

bool is_shared(PyObject* self, size_t idx) {
  return idx < kMostSharedFields && (shared_fields(self) & (uint32_t{1} << idx));
}

// Only the first fields can hold a deferred value: one bit each.
constexpr size_t kMostDeferredFields = 16;

uint16_t& deferred_fields(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->deferred;
}

bool is_deferred(PyObject* self, size_t idx) {
  return idx < kMostDeferredFields && (deferred_fields(self) & (1u << idx));
}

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
bool is_sealed_untracked(PyObject* value) {
  return is_record_type(Py_TYPE(value)) && meta_of(Py_TYPE(value))->sealed &&
         !PyObject_GC_IsTracked(value);
}

// Whether `value`, held in `field` and known to the caller (given to a call or an
// assignment, or handed out), keeps its record out of the collector: texts, numbers, None,
// enumeration members (which live as long as their class), untracked tuples and untracked
// records of sealed classes.
bool cannot_cycle(const Field& field, PyObject* value) {
  if (!PyObject_IS_GC(value) || field.enumeration) return true;
  if (PyTuple_CheckExact(value)) return !PyObject_GC_IsTracked(value);
  return is_sealed_untracked(value);
}

// The same for a value a native builder made and nobody else holds: also an untracked
// container or record behind a getter, which gives the record back to the collector (and
// the container too) before handing it out.
bool built_cannot_cycle(const Field& field, PyObject* value) {
  if (cannot_cycle(field, value)) return true;
  return field.guarded() && !PyObject_GC_IsTracked(value);
}

void track(PyObject* object) {
  if (!PyObject_GC_IsTracked(object)) PyObject_GC_Track(object);
}

// Field `idx`'s value is about to reach interpreter code.
void hand_out(PyObject* self, size_t idx, PyObject* value) {
  if (!value || cannot_cycle(meta_of(Py_TYPE(self))->fields[idx], value)) return;
  track(self);
  // A container the builder left out returns too; the interpreter keeps it in from then on
  // as it keeps any other (an empty dict it tracks itself once it holds a container).
  if (PyList_CheckExact(value) || (PyDict_CheckExact(value) && PyDict_GET_SIZE(value) != 0))
    track(value);
}

// Field `idx` was set to `value` by a caller.
void note_stored(PyObject* self, size_t idx, PyObject* value) {
  if (!cannot_cycle(meta_of(Py_TYPE(self))->fields[idx], value)) track(self);
}

// A record just filled: into the collector unless all it holds cannot cycle. Deferred values
// hold nothing, and a shared dict holds texts and is never handed out.
void track_unless_atomic(PyObject* self, bool built) {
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
bool own_field(PyObject* self, size_t idx) {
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

// Returns a new reference to the value to store, or null with TypeError set.
PyObject* checked_value(const Field& field, PyObject* value) {
  if (field.any) return Py_NewRef(value);
  if (value == Py_None) {
    if (field.nullable) return Py_NewRef(value);
    py::raise_expected(field.expected.c_str(), value);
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
  py::raise_expected(field.expected.c_str(), value);
  return nullptr;
}

PyObject* construct(RecordMeta* meta, PyTypeObject* type, PyObject* const* args, size_t nargs,
                    PyObject* kwnames);

// What `deferred` makes for `field`, checked as a call checks it (a new reference), or null
// with an exception set.
PyObject* made_value(const Field& field, PyObject* deferred) {
  Ref made(reinterpret_cast<DeferredValue*>(deferred)->make(deferred));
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

// ---- construction ---------------------------------------------------------------------

PyObject* alloc_blank(PyTypeObject* type, size_t nfields) {
  PyObject* self = _PyObject_GC_New(type);
  if (!self) return nullptr;
  std::memset(slots_of(self), 0, nfields * sizeof(PyObject*));
  initialised(self) = false;
  caller_fields(self) = 0;
  deferred_fields(self) = 0;
  shared_fields(self) = 0;
  return self;
}

void raise_missing(const RecordMeta* meta, const std::array<PyObject*, kMaxFields>& given) {
  std::vector<const std::string*> missing;
  for (size_t i = 0; i < meta->required; ++i)
    if (!given[i]) missing.push_back(&meta->fields[i].name);
  std::string names;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i) names += (i + 1 == missing.size()) ? (missing.size() > 2 ? ", and " : " and ") : ", ";
    names += "'" + *missing[i] + "'";
  }
  set_error(ErrorCode::record_arguments_missing, meta->qualname, missing.size(),
            missing.size() == 1 ? "" : "s", names);
}

PyObject* construct(RecordMeta* meta, PyTypeObject* type, PyObject* const* args, size_t nargs,
                    PyObject* kwnames) {
  const size_t n = meta->fields.size();
  const char* qual = meta->qualname.c_str();
  if (nargs > n) {
    set_error(ErrorCode::record_too_many_arguments, qual, n + 1, nargs + 1);
    return nullptr;
  }
  std::array<PyObject*, kMaxFields> given{};
  for (size_t i = 0; i < nargs; ++i) given[i] = args[i];
  if (kwnames) {
    const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < nkw; ++k) {
      PyObject* key = PyTuple_GET_ITEM(kwnames, k);
      Py_ssize_t idx = find_field(meta, key);
      if (idx < 0) {
        set_error(ErrorCode::call_unexpected_keyword, std::string(qual) + ".__init__",
                  message_text(key));
        return nullptr;
      }
      if (given[idx]) {
        set_error(ErrorCode::call_argument_given_twice, std::string(qual) + ".__init__",
                  message_text(key));
        return nullptr;
      }
      given[idx] = args[nargs + k];
    }
  }
  for (size_t i = 0; i < meta->required; ++i) {
    if (!given[i]) {
      raise_missing(meta, given);
      return nullptr;
    }
  }
  PyObject* self = alloc_blank(type, n);
  if (!self) return nullptr;
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i) {
    const Field& field = meta->fields[i];
    if (!given[i] && field.lazy()) continue;
    slots[i] = given[i] ? checked_value(field, given[i]) : default_value(field);
    if (!slots[i]) {
      Py_DECREF(self);
      return nullptr;
    }
    if (given[i]) mark_caller_field(self, i);
  }
  initialised(self) = true;
  track_unless_atomic(self, false);
  return self;
}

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
  PyObject* self = alloc_blank(type, n);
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
  initialised(self) = true;
  track_unless_atomic(self, true);
  return self;
}

// The storage of a record for native readers, its deferred fields made first; null with an
// exception set when one cannot be made.
PyObject** native_slots(PyObject* record) {
  if (deferred_fields(record) && !make_all_deferred(record)) return nullptr;
  return slots_of(record);
}

// What the capsule hands to other copies of the engine. Every copy comes from this source
// in the same build, so the layout is shared; `size` guards against a stale extension.
struct EngineCalls {
  size_t size;
  bool (*positions)(PyTypeObject*, const char*, const char* const*, size_t, uint8_t*, uint32_t*);
  PyObject* (*build)(PyTypeObject*, const uint8_t*, size_t, uint32_t, PyObject* const*, uint32_t,
                     uint32_t, uint32_t);
  PyObject** (*slots)(PyObject*);
  bool (*is_record_type)(PyTypeObject*);
  // Where this copy holds the class `module.name` it built last; null when it has built none.
  PyObject* const* (*built_class)(const char*, const char*);
  void (*count_as_read)(PyObject*);
};

constexpr const char* kRecordsModule = "pavix.pavixcore.records";
constexpr const char* kCapsuleName = "pavix.pavixcore.records._engine";

PyObject* const* kept_class(const char* module, const char* name);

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
    return alloc_blank(type, meta_of(type)->fields.size());
  }
  return PyVectorcall_Call(reinterpret_cast<PyObject*>(type), args, kwds);
}

// ---- object protocol ------------------------------------------------------------------

// The trashcan defers freeing of deeply nested records, so a long chain of records
// (a document whose items are another document, ...) cannot exhaust the C stack.
void record_dealloc(PyObject* self) {
  PyObject_GC_UnTrack(self);
  Py_TRASHCAN_BEGIN(self, record_dealloc);
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i) Py_CLEAR(slots[i]);
  Py_TYPE(self)->tp_free(self);
  Py_TRASHCAN_END
}

// A deferred value holds no references and is no interpreter value, and a shared dict is
// the process's (see NativeFields::build), which nobody may be handed: neither is visited.
int record_traverse(PyObject* self, visitproc visit, void* arg) {
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i)
    if (!is_deferred(self, i) && !is_shared(self, i)) Py_VISIT(slots[i]);
  return 0;
}

int record_clear(PyObject* self) {
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** slots = slots_of(self);
  for (size_t i = 0; i < n; ++i) Py_CLEAR(slots[i]);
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
  const size_t n = meta_of(Py_TYPE(self))->fields.size();
  PyObject** a = slots_of(self);
  PyObject** b = slots_of(other);
  bool equal = true;
  for (size_t i = 0; i < n && equal; ++i) {
    if (!a[i] || !b[i]) {
      equal = a[i] == b[i];
      continue;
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
    if (meta->frozen && initialised(self)) {
      set_error(ErrorCode::frozen_field_assigned, message_text(key));
      return nullptr;
    }
    if (store_field(self, idx, value) < 0) return nullptr;
  }
  caller_fields(self) = set_by_caller;
  initialised(self) = true;
  Py_RETURN_NONE;
}

PyMethodDef g_methods[] = {
    {"__reduce__", record_reduce, METH_NOARGS, nullptr},
    {"__setstate__", record_setstate, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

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

// Whether the field accepts records of a class that can be changed once made.
bool holds_changeable_records(const Field& field) {
  for (const Alternative& alt : field.accepts) {
    if (!alt.cls) continue;
    auto* cls = reinterpret_cast<PyTypeObject*>(alt.cls);
    if (is_record_type(cls) && !meta_of(cls)->frozen) return true;
  }
  return false;
}

// The dataclasses.Field objects that make the standard field listing and conversion work.
bool install_dataclass_protocol(PyTypeObject* type, const RecordMeta& meta) {
  Ref dataclasses(PyImport_ImportModule("dataclasses"));
  if (!dataclasses) return false;
  Ref field_fn(PyObject_GetAttrString(dataclasses.get(), "field"));
  Ref field_marker(PyObject_GetAttrString(dataclasses.get(), "_FIELD"));
  Ref params_cls(PyObject_GetAttrString(dataclasses.get(), "_DataclassParams"));
  if (!field_fn || !field_marker || !params_cls) return false;
  Ref fields(PyDict_New());
  if (!fields) return false;
  for (const Field& f : meta.fields) {
    Ref kwargs(PyDict_New());
    if (!kwargs) return false;
    int rc = 0;
    switch (f.default_kind) {
      case DefaultKind::Required:
        break;
      case DefaultKind::Value:
        rc = PyDict_SetItemString(kwargs.get(), "default", f.default_object);
        break;
      case DefaultKind::FreshDict:
        rc = PyDict_SetItemString(kwargs.get(), "default_factory",
                                  reinterpret_cast<PyObject*>(&PyDict_Type));
        break;
      case DefaultKind::FreshList:
        rc = PyDict_SetItemString(kwargs.get(), "default_factory",
                                  reinterpret_cast<PyObject*>(&PyList_Type));
        break;
      case DefaultKind::FreshInstance:
        rc = PyDict_SetItemString(kwargs.get(), "default_factory", f.default_object);
        break;
    }
    if (rc < 0) return false;
    Ref empty(PyTuple_New(0));
    Ref fobj(PyObject_Call(field_fn.get(), empty.get(), kwargs.get()));
    if (!fobj) return false;
    Ref type_text(PyUnicode_FromString(f.annotation.c_str()));
    if (PyObject_SetAttrString(fobj.get(), "name", f.interned) < 0 ||
        PyObject_SetAttrString(fobj.get(), "type", type_text.get()) < 0 ||
        PyObject_SetAttrString(fobj.get(), "_field_type", field_marker.get()) < 0 ||
        PyDict_SetItem(fields.get(), f.interned, fobj.get()) < 0)
      return false;
  }
  Ref params(PyObject_CallFunction(params_cls.get(), "OOOOOO", Py_True, Py_True, Py_True, Py_False,
                                   Py_False, meta.frozen ? Py_True : Py_False));
  if (!params) return false;
  PyObject* dict = type->tp_dict;
  if (PyDict_SetItemString(dict, "__dataclass_fields__", fields.get()) < 0 ||
      PyDict_SetItemString(dict, "__dataclass_params__", params.get()) < 0)
    return false;
  PyType_Modified(type);
  return true;
}

// The dataclass attributes of a record class are made on first read, so that defining
// records does not load the dataclasses module (and inspect, which it imports) at start-up.
struct LazyDataclassAttribute {
  PyObject_HEAD PyTypeObject* owner;  // the record class whose attribute this is
  PyObject* name;
};

void lazy_attribute_dealloc(PyObject* self) {
  Py_XDECREF(reinterpret_cast<LazyDataclassAttribute*>(self)->name);
  Py_TYPE(self)->tp_free(self);
}

PyObject* lazy_attribute_get(PyObject* self, PyObject*, PyObject*) {
  Ref keep(Py_NewRef(self));  // installing replaces this descriptor in the class dict
  auto* attribute = reinterpret_cast<LazyDataclassAttribute*>(self);
  PyTypeObject* owner = attribute->owner;
  if (!install_dataclass_protocol(owner, *meta_of(owner))) return nullptr;
  PyObject* value = PyDict_GetItemWithError(owner->tp_dict, attribute->name);
  if (!value && !PyErr_Occurred())
    set_error(ErrorCode::missing_attribute, message_text(attribute->name));
  return Py_XNewRef(value);
}

PyTypeObject g_lazy_attribute_type = [] {
  PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
  type.tp_name = "pavix.records._LazyDataclassAttribute";
  type.tp_basicsize = sizeof(LazyDataclassAttribute);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_dealloc = lazy_attribute_dealloc;
  type.tp_descr_get = lazy_attribute_get;
  return type;
}();

bool install_lazy_dataclass_protocol(PyTypeObject* type, const RecordMeta& meta) {
  if (!(g_lazy_attribute_type.tp_flags & Py_TPFLAGS_READY) &&
      PyType_Ready(&g_lazy_attribute_type) < 0)
    return false;
  Ref match_args(PyTuple_New(static_cast<Py_ssize_t>(meta.fields.size())));
  if (!match_args) return false;
  for (size_t i = 0; i < meta.fields.size(); ++i)
    PyTuple_SET_ITEM(match_args.get(), i, Py_NewRef(meta.fields[i].interned));
  if (PyDict_SetItemString(type->tp_dict, "__match_args__", match_args.get()) < 0) return false;
  for (const char* name : {"__dataclass_fields__", "__dataclass_params__"}) {
    auto* attribute = PyObject_New(LazyDataclassAttribute, &g_lazy_attribute_type);
    if (!attribute) return false;
    attribute->owner = type;  // record classes live as long as the process
    attribute->name = PyUnicode_InternFromString(name);
    Ref holder(reinterpret_cast<PyObject*>(attribute));
    if (!attribute->name || PyDict_SetItem(type->tp_dict, attribute->name, holder.get()) < 0)
      return false;
  }
  return true;
}

bool ensure_globals() {
  if (g_newobj) return true;
  Ref copyreg(PyImport_ImportModule("copyreg"));
  if (!copyreg) return false;
  g_newobj = PyObject_GetAttrString(copyreg.get(), "__newobj__");
  return g_newobj != nullptr;
}

PyObject* build(const char* module, const RecordDecl& decl, PyObject* ns, PyObject* extras) {
  if (!ensure_globals()) return nullptr;
  if (decl.fields.size() > kMaxFields) {
    set_error(ErrorCode::record_too_many_fields, decl.name, kMaxFields);
    return nullptr;
  }
  // Class objects live for the whole process, like the module that defines them.
  auto* meta = new RecordMeta();
  meta->full_name = std::string(module) + "." + decl.name;
  meta->qualname = decl.name;
  meta->frozen = decl.frozen;
  bool seen_default = false;
  for (const FieldDecl& fd : decl.fields) {
    Field field;
    field.name = fd.name;
    field.interned = PyUnicode_InternFromString(fd.name);
    field.deferrable = fd.deferrable;
    if (!field.interned || !resolve_type(field, fd.type, ns) ||
        !resolve_default(field, fd.default_value, ns) || !resolve_enumeration(field))
      return nullptr;
    field.holds_records = holds_changeable_records(field);
    if (field.default_kind == DefaultKind::Required) {
      if (seen_default) {
        set_error(ErrorCode::record_required_after_default, decl.name, fd.name);
        return nullptr;
      }
      ++meta->required;
    } else {
      seen_default = true;
    }
    meta->fields.push_back(std::move(field));
  }
  meta->sealed = decl.frozen;
  for (size_t i = 0; i < meta->fields.size(); ++i) {
    const Field& field = meta->fields[i];
    if (field.guarded()) meta->sealed = false;
    const Check check = field.accepts.front().check;
    meta->class_field.push_back(check == Check::Exact || check == Check::Instance);
    if (field.default_kind == DefaultKind::Value)
      meta->fixed_defaults.emplace_back(i, field.default_object);
  }
  // Eagerly set fields are plain slot members, which the interpreter reads on its fastest
  // path; lazily defaulted ones go through a getter that makes the default on first read.
  for (size_t i = 0; i < meta->fields.size(); ++i) {
    const Field& field = meta->fields[i];
    if (field.guarded()) {
      PyGetSetDef getset{};
      getset.name = field.name.c_str();
      getset.get = lazy_get;
      getset.closure = reinterpret_cast<void*>(i);
      meta->getsets.push_back(getset);
      continue;
    }
    PyMemberDef member{};
    member.name = field.name.c_str();
    member.type = T_OBJECT_EX;
    member.offset = static_cast<Py_ssize_t>(offsetof(RecordObject, slots) + i * sizeof(PyObject*));
    member.flags = READONLY;
    meta->members.push_back(member);
  }
  meta->members.push_back(PyMemberDef{});
  meta->getsets.push_back(PyGetSetDef{});

  auto* holder = new RecordType{};
  holder->meta = meta;
  PyTypeObject* type = &holder->type;
  Py_SET_REFCNT(type, 1);
  Py_SET_TYPE(type, &PyType_Type);
  type->tp_name = meta->full_name.c_str();
  type->tp_basicsize = static_cast<Py_ssize_t>(offsetof(RecordObject, slots) +
                                               meta->fields.size() * sizeof(PyObject*));
  type->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE;
  type->tp_dealloc = record_dealloc;
  type->tp_repr = record_repr;
  type->tp_hash = decl.frozen ? record_hash : PyObject_HashNotImplemented;
  type->tp_setattro = record_setattro;
  type->tp_traverse = record_traverse;
  type->tp_clear = record_clear;
  type->tp_richcompare = record_richcompare;
  type->tp_methods = g_methods;
  type->tp_members = meta->members.data();
  type->tp_getset = meta->getsets.data();
  type->tp_new = record_new;
  type->tp_free = PyObject_GC_Del;
  type->tp_vectorcall = record_vectorcall;
  if (PyType_Ready(type) < 0) return nullptr;
  if (!install_lazy_dataclass_protocol(type, *meta)) return nullptr;
  if (extras && extras != Py_None) {
    if (!PyDict_Check(extras)) {
      py::raise_expected("dict", extras);
      return nullptr;
    }
    if (PyDict_Update(type->tp_dict, extras) < 0) return nullptr;
  }
  PyType_Modified(type);
  return Py_NewRef(reinterpret_cast<PyObject*>(type));
}

std::vector<const RecordTable*>& tables() {
  static std::vector<const RecordTable*> registered;
  return registered;
}

// The classes built from the tables, by "module.name": the last one each module built (held,
// like every record class, for the life of the process).
std::unordered_map<std::string, PyObject*>& built_classes() {
  static auto* built = new std::unordered_map<std::string, PyObject*>();
  return *built;
}

std::string class_key(const char* module, const char* name) {
  return std::string(module) + "." + name;
}

// The map's elements keep their addresses as it grows, so a binding may hold the address.
PyObject* const* kept_class(const char* module, const char* name) {
  auto found = built_classes().find(class_key(module, name));
  return found == built_classes().end() ? nullptr : &found->second;
}

bool has_table_for(const char* module) {
  for (const RecordTable* table : tables())
    if (std::strcmp(table->module, module) == 0) return true;
  return false;
}

// Where the copy of the engine whose tables build `module` holds `module.name`: this copy
// when it has them, else the core extension's, reached through its capsule (a table lives in
// the extension that defines it). Null with no exception when that copy has not built the
// class, null with an exception set when the core extension cannot be reached.
PyObject* const* owning_copy_class(const char* module, const char* name) {
  if (has_table_for(module)) return kept_class(module, name);
  const EngineCalls* engine = owning_engine();
  if (!engine) return nullptr;
  return engine->built_class(module, name);
}

}  // namespace

TableRegistration::TableRegistration(const RecordTable& table) {
  tables().push_back(&table);
}

PyObject* build_registered(const char* module, PyObject* namespace_dict, const char* name,
                           PyObject* extras) {
  if (!PyDict_Check(namespace_dict)) {
    py::raise_expected("dict", namespace_dict);
    return nullptr;
  }
  for (const RecordTable* table : tables()) {
    if (std::strcmp(table->module, module) != 0) continue;
    for (const RecordDecl& decl : table->records) {
      if (std::strcmp(decl.name, name) != 0) continue;
      PyObject* cls = build(module, decl, namespace_dict, extras);
      if (cls) {
        PyObject*& kept = built_classes()[class_key(module, name)];
        Py_XSETREF(kept, Py_NewRef(cls));
      }
      return cls;
    }
  }
  set_error(ErrorCode::no_record_table, module, name);
  return nullptr;
}

PyObject* RegisteredClass::get() const {
  if (!kept_) {
    PyObject* const* found = owning_copy_class(module_, name_);
    if (!found) {
      if (PyErr_Occurred()) return nullptr;
      Ref imported(PyImport_ImportModule(module_));
      if (!imported) return nullptr;
      found = owning_copy_class(module_, name_);
      if (!found) {
        if (!PyErr_Occurred()) set_error(ErrorCode::record_class_not_built, module_, name_);
        return nullptr;
      }
    }
    kept_ = found;
  }
  return Py_NewRef(*kept_);
}

bool is_record_type(PyTypeObject* type) {
  return type->tp_vectorcall == record_vectorcall;
}

bool is_record(PyObject* object) {
  if (is_record_type(Py_TYPE(object))) return true;
  const EngineCalls* engine = owning_engine();
  if (!engine) {
    PyErr_Clear();
    return false;
  }
  return engine->is_record_type(Py_TYPE(object));
}

namespace {

// Reading field `index` of anything but a record with that many fields would read memory the
// object does not have: TypeError instead.
bool has_field(PyObject* record, size_t index) {
  if (is_record(record) && index < meta_of(Py_TYPE(record))->fields.size()) return true;
  py::raise_expected("record", record);
  return false;
}

}  // namespace

PyObject* record_field(PyObject* record, size_t index) {
  return has_field(record, index) ? field_value(record, index) : nullptr;
}

PyObject* checked_field(PyObject* record, size_t index) {
  if (!has_field(record, index)) return nullptr;
  PyObject* value = slots_of(record)[index];
  if (value) {
    if (!make_deferred(record, index) || !own_field(record, index)) return nullptr;
    value = slots_of(record)[index];
    hand_out(record, index, value);
    return Py_NewRef(value);
  }
  RecordMeta* meta = meta_of(Py_TYPE(record));
  const Field& field = meta->fields[index];
  if (!field.lazy()) {
    set_error(ErrorCode::record_field_without_value, meta->qualname, field.name);
    return nullptr;
  }
  value = field_value(record, index);
  return value ? Py_NewRef(value) : nullptr;
}

PyObject** record_slots(PyObject* record) {
  return slots_of(record);
}

NativeFields::NativeFields(const char* class_name, std::vector<const char*> names)
    : class_name_(class_name), names_(std::move(names)) {}

bool NativeFields::fits(PyObject* cls) const {
  if (cls == fitting_class_) return true;
  if (!PyType_Check(cls) || names_.size() > kMaxNativeFields) return false;
  const EngineCalls* engine = owning_engine();
  if (!engine) {
    // Without the core extension there are no record classes to fill: the call path stays.
    PyErr_Clear();
    return false;
  }
  std::array<uint8_t, kMaxNativeFields> positions{};
  uint32_t class_fields = 0;
  if (!engine->positions(reinterpret_cast<PyTypeObject*>(cls), class_name_, names_.data(),
                         names_.size(), positions.data(), &class_fields))
    return false;
  Py_XDECREF(fitting_class_);
  fitting_class_ = Py_NewRef(cls);
  positions_ = positions;
  class_fields_ = class_fields;
  return true;
}

PyObject* NativeFields::build(PyObject* cls, PyObject* const* values, uint32_t given,
                              uint32_t shared, uint32_t deferred) const {
  // fits() has found the engine and this class.
  return owning_engine()->build(reinterpret_cast<PyTypeObject*>(cls), positions_.data(),
                                names_.size(), class_fields_, values, given, shared, deferred);
}

bool NativeFields::places(PyObject* record, Places& out) const {
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(record));
  if (!fits(cls)) return false;
  PyObject** slots = owning_engine()->slots(record);
  if (!slots) {
    PyErr_Clear();
    return false;
  }
  out.slots_ = slots;
  out.positions_ = positions_;
  out.set_by_caller_ = caller_fields(record);
  return true;
}

bool NativeFields::places_keeping_deferred(PyObject* record, Places& out) const {
  if (!fits(reinterpret_cast<PyObject*>(Py_TYPE(record)))) return false;
  // Every copy of the engine lays records out alike (see EngineCalls).
  out.slots_ = slots_of(record);
  out.positions_ = positions_;
  out.set_by_caller_ = caller_fields(record);
  return true;
}

void NativeFields::mark_set_by_caller(PyObject* record, std::size_t index) const {
  // fits() has found this class; every copy of the engine lays records out alike.
  mark_caller_field(record, positions_[index]);
}

void count_as_read(PyObject* object) {
  static const EngineCalls* engine = nullptr;
  if (!engine) {
    // No record exists before the module that builds the classes is loaded; nothing is
    // imported from here, which may run while an extension is being set up.
    Ref name(PyUnicode_FromString(kRecordsModule));
    Ref loaded(name ? PyImport_GetModule(name.get()) : nullptr);
    if (!loaded || !(engine = owning_engine())) {
      PyErr_Clear();
      return;
    }
  }
  engine->count_as_read(object);
}

PyObject* engine_capsule() {
  return PyCapsule_New(const_cast<EngineCalls*>(&kLocalCalls), kCapsuleName, nullptr);
}

}  // namespace pavix::record
