// One field of a data-model record read object after object in a loop: straight from the
// record's storage when its class is the package's own, else by attribute under a name
// interned once (a class a test or a program put in its place).
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include <cstddef>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"

namespace pavix::py {

class RecordField {
 public:
  // Field `index` of `fields`, named `name` there. `unmade` (borrowed, alive for the process)
  // is what a lazily defaulted container not made yet reads as: an empty dict or tuple; null
  // for a field without such a default.
  RecordField(const char* name, const record::NativeFields& fields, std::size_t index,
              PyObject* unmade = nullptr)
      : name_(interned_name(name)), fields_(fields), index_(index), unmade_(unmade) {}

  Ref read(PyObject* object) const { return read(object, false); }

  // The same, leaving the record's values made on first read (its inline codes) unmade, so
  // that reading a unit's texts does not make its codes. Reading such a field itself gives
  // its native stand-in: only to tell None from a value, never to hand on.
  Ref read_keeping_deferred(PyObject* object) const { return read(object, true); }

  // True when a caller gave the field its value (a class call or an assignment) rather than a
  // native builder; an object of another class knows no such thing and counts as given.
  bool set_by_caller(PyObject* object) const {
    record::NativeFields::Places places;
    if (!fields_.places_keeping_deferred(object, places)) return true;
    return places.set_by_caller(index_);
  }

 private:
  Ref read(PyObject* object, bool keep_deferred) const {
    record::NativeFields::Places places;
    if (keep_deferred ? fields_.places_keeping_deferred(object, places)
                      : fields_.places(object, places)) {
      if (PyObject* value = places[index_]) return Ref::borrow(value);
      if (unmade_) return Ref::borrow(unmade_);
    }
    Ref value(PyObject_GetAttr(object, name_));
    if (!value) throw_pending();
    return value;
  }

  PyObject* name_;
  const record::NativeFields& fields_;
  std::size_t index_;
  PyObject* unmade_;
};

}  // namespace pavix::py
