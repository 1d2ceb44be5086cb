// Runs an export's file work without the interpreter lock and raises its failure: engine
// errors (ValueError and the rest) through the module's error translation, an output file
// failure as a plain OSError whose one argument is the failure's text.
#pragma once

#include <nanobind/nanobind.h>

#include <utility>

#include "file_output/output_failure.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"

namespace pavix::nativeformat {

// The exception stays a plain OSError with the text as its one argument; an operating-system
// failure also gets errno, strerror and filename, so that it reads "[Errno N] <text>: '<file>'"
// and names the output it concerns.
[[noreturn]] inline void raise_output_failure(const file_output::OutputFailure& failure) {
  if (!failure.error.error_number) throw OSError(OSError::Form::plain, 0, failure.text);
  throw OSError(OSError::Form::plain, *failure.error.error_number, failure.text, failure.path);
}

// Runs one step of a writer that holds the interpreter lock, raising an output file failure
// as raise_output_failure does.
template <class Call>
void write_step(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const file_output::OutputFailure& failure) {
    raise_output_failure(failure);
  }
}

template <class EngineCall>
decltype(auto) run_export_released(EngineCall&& call) {
  try {
    return py::run_released(std::forward<EngineCall>(call));
  } catch (const file_output::OutputFailure& failure) {
    raise_output_failure(failure);
  }
}

}  // namespace pavix::nativeformat
