// Internal entry points that raise the exception of a native error value, for tests: the
// value is made without the interpreter lock, as an engine would, and raised after it.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>

#include <cstdint>
#include <optional>
#include <string>

#include "error_conversion.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/release.hpp"

namespace nb = nanobind;

namespace {

using pavix::failure::DuplicateKey;
using pavix::failure::IoError;
using pavix::failure::LineTooLong;
using pavix::failure::WriterError;

void raise_os_error(int error_number, std::optional<std::string> filename) {
  IoError error = pavix::py::run_released([&] { return IoError::from_errno(error_number); });
  pavix::nativeformat::raise_io_error(error, filename);
}

// kind "io" (an operating-system error number in `length`), "duplicate_key" (key, path) or
// "line_too_long" (length, maximum).
void raise_writer_error(const std::string& kind, std::string key, std::string path,
                        std::uint64_t length, std::uint64_t maximum) {
  WriterError error = pavix::py::run_released([&]() -> WriterError {
    if (kind == "io") return IoError::from_errno(static_cast<int>(length));
    if (kind == "duplicate_key") return DuplicateKey{key, path};
    return LineTooLong{length, maximum};
  });
  pavix::nativeformat::raise_writer_error(error);
}

}  // namespace

PAVIX_BINDINGS(error_conversion) {
  m.def("_raise_os_error", &raise_os_error, nb::arg("error_number"),
        nb::arg("filename") = nb::none());
  m.def("_raise_writer_error", &raise_writer_error, nb::arg("kind"), nb::arg("key") = "",
        nb::arg("path") = "", nb::arg("length") = 0, nb::arg("maximum") = 0);
}
