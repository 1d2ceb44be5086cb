// Maps the engines' C++ exceptions to interpreter exceptions with their exact messages.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/common/errors.hpp"

namespace pavix::bind {

inline void raise_named(const NamedError& error) {
  PyObject* module = PyImport_ImportModule(error.module.c_str());
  PyObject* cls = module ? PyObject_GetAttrString(module, error.name.c_str()) : nullptr;
  Py_XDECREF(module);
  if (!cls) return;  // the import error stands in for the lost one
  PyErr_SetString(cls, error.what());
  Py_DECREF(cls);
}

inline void register_error_translators() {
  nanobind::register_exception_translator([](const std::exception_ptr& p, void*) {
    try {
      std::rethrow_exception(p);
    } catch (const NamedError& e) {
      raise_named(e);
    } catch (const ValueError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const TypeError& e) {
      PyErr_SetString(PyExc_TypeError, e.what());
    } catch (const OSError& e) {
      PyObject* args = Py_BuildValue("(is)", e.errno_value, e.what());
      if (args) PyErr_SetObject(PyExc_OSError, args);
      Py_XDECREF(args);
    } catch (const RuntimeError& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    }
  });
}

}  // namespace pavix::bind
