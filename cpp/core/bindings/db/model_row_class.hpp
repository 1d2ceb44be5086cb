// A record class of pavix.db.models as the row bindings build it: every field given, in
// field order, filled natively when the module holds the engine's class and called by
// position when a test or a program put another class in its place.
#pragma once

#include <nanobind/nanobind.h>

#include <array>

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record.hpp"

namespace pavix::db::binding {

template <std::size_t N>
class ModelRowClass {
 public:
  ModelRowClass(const char* name, std::array<const char*, N> fields)
      : cls_("pavix.db.models", name), native_(name, {fields.begin(), fields.end()}) {}

  // Takes over `values` (new references, never null), also on failure.
  nanobind::object make(std::array<PyObject*, N> values) const {
    py::Ref cls = cls_.get();
    if (!cls) {
      for (PyObject* value : values) Py_DECREF(value);
      pavix::py::throw_pending();
    }
    if (native_.fits(cls.get()))
      return py::checked(native_.build(cls.get(), values.data(), (1u << N) - 1));
    PyObject* made = PyObject_Vectorcall(cls.get(), values.data(), N, nullptr);
    for (PyObject* value : values) Py_DECREF(value);
    return py::checked(made);
  }

  const py::ModuleAttribute& cls() const { return cls_; }

 private:
  py::ModuleAttribute cls_;
  record::NativeFields native_;
};

}  // namespace pavix::db::binding
