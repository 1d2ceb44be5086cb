// How a record and its class are laid out in memory, and their field masks.
#pragma once

#include <structmember.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"

namespace pavix::record::detail {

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
  std::string label;  // "<class>.<field>", as a refused value's error names the field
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
  // May hold a value the engine lets out of the cycle collector with its record (see
  // record/handed_out.hpp): a list, a dict, or a record of a class that is not sealed.
  bool holds_changeable = false;

  // Fresh containers and records are made on first access rather than at construction:
  // most units never touch their metadata, notes or extensions, and readers build millions.
  bool lazy() const {
    return default_kind == DefaultKind::FreshDict || default_kind == DefaultKind::FreshList ||
           default_kind == DefaultKind::FreshInstance;
  }
  // Read through a getter rather than straight from storage: the getter makes the value, and
  // gives the record back to the collector before a changeable value reaches a caller.
  bool guarded() const { return lazy() || deferrable || holds_changeable; }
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
  // Frozen, with every field read straight from storage (none can hold a container or a
  // changeable record): once out of the collector, a record of this class can never hold
  // anything that takes part in a cycle (as an untracked tuple).
  bool sealed = false;
  // A slot after the fields holds the record's note (see with_note()).
  bool keeps_note = false;

  size_t slot_count() const { return fields.size() + (keeps_note ? 1 : 0); }
};

struct RecordObject {
  PyObject_HEAD
      // Bit kInitialised: set once the record holds its fields (built by a call or restored by
      // __setstate__): a frozen record then refuses to have its state restored again. Bit
      // kAwaitingLook: the record waits among those that handed out a changeable value lately
      // (see record/handed_out.hpp).
      uint8_t states;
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

inline PyObject* g_newobj = nullptr;  // copyreg.__newobj__

inline RecordMeta* meta_of(PyTypeObject* type) {
  return reinterpret_cast<RecordType*>(type)->meta;
}

inline PyObject** slots_of(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->slots;
}

// The note of a record whose class keeps one, else null.
inline PyObject** note_slot(PyObject* self) {
  const RecordMeta* meta = meta_of(Py_TYPE(self));
  return meta->keeps_note ? &slots_of(self)[meta->fields.size()] : nullptr;
}

constexpr uint8_t kInitialised = 1;
constexpr uint8_t kAwaitingLook = 2;

inline bool has_state(PyObject* self, uint8_t state) {
  return reinterpret_cast<RecordObject*>(self)->states & state;
}

inline void set_state(PyObject* self, uint8_t state, bool on) {
  uint8_t& states = reinterpret_cast<RecordObject*>(self)->states;
  states = on ? states | state : states & static_cast<uint8_t>(~state);
}

// Only the first fields can hold a shared dict: one bit each.
constexpr size_t kMostSharedFields = 32;

inline uint32_t& shared_fields(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->shared;
}

constexpr size_t kMostCallerFields = 8;

inline uint8_t& caller_fields(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->set_by_caller;
}

inline void mark_caller_field(PyObject* self, size_t idx) {
  if (idx < kMostCallerFields) caller_fields(self) |= static_cast<uint8_t>(1u << idx);
}

inline bool is_shared(PyObject* self, size_t idx) {
  return idx < kMostSharedFields && (shared_fields(self) & (uint32_t{1} << idx));
}

// Only the first fields can hold a deferred value: one bit each.
constexpr size_t kMostDeferredFields = 16;

inline uint16_t& deferred_fields(PyObject* self) {
  return reinterpret_cast<RecordObject*>(self)->deferred;
}

inline bool is_deferred(PyObject* self, size_t idx) {
  return idx < kMostDeferredFields && (deferred_fields(self) & (1u << idx));
}

}  // namespace pavix::record::detail
