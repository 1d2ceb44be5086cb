// What the whole-file fast paths (conversions and materialisations) share: their text
// arguments, checked and copied with the interpreter lock held, and their file work, run
// without it.
#pragma once

#include <nanobind/nanobind.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "export_failure.hpp"
#include "file_output/output_failure.hpp"
#include "interchange_error.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace pavix::nativeformat {

inline std::string text_argument(nanobind::handle value, const char* expected) {
  py::expect_str(value, expected);
  return py::utf8_copy(value);
}

inline std::optional<std::string> optional_text_argument(nanobind::handle value,
                                                         const char* expected) {
  if (value.is_none()) return std::nullopt;
  return text_argument(value, expected);
}

// Runs file work without the lock; an input failure is a plain OSError with its text, an
// output file failure too, every other engine error goes through the common translation.
template <class Call>
auto run_file_work(Call&& call) {
  try {
    return py::run_released(std::forward<Call>(call));
  } catch (const file_output::OutputFailure& failure) {
    raise_output_failure(failure);
  } catch (const OSError&) {
    raise_interchange_error(std::current_exception());
  }
}

}  // namespace pavix::nativeformat
