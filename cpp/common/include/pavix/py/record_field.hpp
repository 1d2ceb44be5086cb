// One field of a data-model record read object after object in a loop: straight from the
// record's storage when its class is the package's own, else by attribute under a name
// interned once (a class a test or a program put in its place).
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/text.hpp"

namespace pavix::py {

class RecordField {
 public:
  // Field `index` of `fields`, named `name` there. `unmade` (borrowed, alive for the process)
  // is what a lazily defaulted container not made yet reads as: an empty dict or tuple; null
  // for a field without such a default.
  RecordField(const char* name, const record::NativeFields& fields, std::size_t index,
              PyObject* unmade = nullptr)
      : name_(interned_name(name)), fields_(fields), index_(index), unmade_(unmade) {}

  // The record's other values made on first read stay unmade, so that reading a unit's texts
  // does not make its codes; a field that holds one is made. A text still packed is made for
  // this read alone and left packed in the record, so that writing a document nobody read
  // leaves its units as thin as the import made them.
  Ref read(PyObject* object) const { return read(object, false); }

  // The same, leaving even this field's value unmade. Reading a field that holds one gives its
  // native stand-in: only to tell None from a value, never to hand on.
  Ref read_keeping_deferred(PyObject* object) const { return read(object, true); }

  // The field's text (a str, or None: none) as UTF-8, `held` keeping alive what it is viewed
  // in: a text still packed is viewed where it lies, neither made nor decoded.
  std::optional<std::string_view> read_text(PyObject* object, Ref& held) const {
    record::NativeFields::Places places;
    if (fields_.places_keeping_deferred(object, places) && places.deferred(index_)) {
      held = Ref::borrow(places[index_]);
      if (auto text = record::deferred_utf8(held.get())) return text;
    }
    held = read(object);
    if (held.get() == Py_None) return std::nullopt;
    return utf8_view(held.get());
  }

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
    if (fields_.places_keeping_deferred(object, places)) {
      PyObject* value = places[index_];
      if (value && places.deferred(index_) && !keep_deferred) return made(object, value);
      if (value) return Ref::borrow(value);
      if (unmade_) return Ref::borrow(unmade_);
    }
    return attribute(object);
  }

  // The value the DeferredValue `deferred` of `object` makes: a text for this read alone, any
  // other value stored in its field (by the attribute's getter).
  Ref made(PyObject* object, PyObject* deferred) const {
    if (!record::is_deferred_text(deferred)) return attribute(object);
    Ref held = Ref::borrow(deferred);  // held while `make` runs
    Ref text(record::make_deferred_value(deferred));
    if (!text) throw_pending();
    return text;
  }

  Ref attribute(PyObject* object) const {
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
