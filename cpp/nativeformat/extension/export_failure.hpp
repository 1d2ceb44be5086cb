// Runs an export's file work without the interpreter lock and raises its failure: engine
// errors (ValueError and the rest) through the module's error translation, an output file
// failure as a plain OSError whose one argument is the failure's text.
#pragma once

#include <nanobind/nanobind.h>

#include <utility>

#include "file_output/output_failure.hpp"
#include "pavix/py/release.hpp"

namespace pavix::nativeformat {

template <class EngineCall>
decltype(auto) run_export_released(EngineCall&& call) {
  try {
    return py::run_released(std::forward<EngineCall>(call));
  } catch (const file_output::OutputFailure& failure) {
    PyErr_SetString(PyExc_OSError, failure.text.c_str());
    throw nanobind::python_error();
  }
}

}  // namespace pavix::nativeformat
