// The file-system steps of the atomic output for the Python layer (pavix._output.atomic), which
// keeps the stream, the cancellation tests and the order of the steps. Paths arrive in the
// file-system encoding (os.fsencode), so any name the platform accepts works. The output is
// an object of this module, never a bare descriptor number, so no call here can be pointed
// at a descriptor the package does not own.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unique_ptr.h>

#include <memory>
#include <string>

#include "bindings/io/output_file.hpp"
#include "pavix/io/atomic_output_file.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"

namespace nb = nanobind;

namespace {

std::string path_of(const nb::bytes& path) {
  return std::string(path.c_str(), path.size());
}

using pavix::io::binding::OutputFile;
using Busy = pavix::py::BorrowFlag::Exclusive;
using Reading = pavix::py::BorrowFlag::Shared;

// Runs `step` on the output's file without the interpreter lock, the output borrowed for
// that time: a call from another thread meanwhile is refused and leaves the output as it is.
template <class Step>
void run_on_file(OutputFile& output, Step step) {
  const Busy busy(output.borrow);
  if (!output.file) pavix::throw_error(pavix::ErrorCode::output_file_closed);
  pavix::py::run_released([&] { step(*output.file); });
}

std::unique_ptr<OutputFile> create_output_file(const nb::bytes& target) {
  std::string path = path_of(target);
  auto output = std::make_unique<OutputFile>();
  output->file =
      pavix::py::run_released([&] { return std::make_unique<pavix::io::AtomicOutputFile>(path); });
  return output;
}

// The name a stream over the output shows: the staged file's while it has one, else the
// target's (an unnamed staged file, or a special file written in place).
nb::bytes output_name(OutputFile& output) {
  const Reading reading(output.borrow);
  if (!output.file) return nb::bytes("", 0);
  const std::string& name =
      output.file->temporary_path().empty() ? output.file->target() : output.file->temporary_path();
  return nb::bytes(name.data(), name.size());
}

}  // namespace

PAVIX_BINDINGS(io_atomic) {
  nb::module_ io = pavix::bind::submodule(m, "io", "File I/O foundation");
  nb::class_<OutputFile>(io, "OutputFile")
      .def_prop_ro("descriptor",
                   [](OutputFile& output) {
                     const Reading reading(output.borrow);
                     return output.file ? output.file->descriptor() : -1;
                   })
      .def_prop_ro("name", &output_name)
      .def_prop_ro("in_place", [](OutputFile& output) {
        const Reading reading(output.borrow);
        return output.file && output.file->in_place();
      });
  io.def("create_output_file", &create_output_file, nb::arg("target"));
  io.def(
      "sync_output",
      [](OutputFile& output) { run_on_file(output, [](auto& file) { file.sync(); }); },
      nb::arg("output"));
  io.def(
      "publish_output",
      [](OutputFile& output) {
        run_on_file(output, [](auto& file) {
          file.publish();
          file.close();
        });
      },
      nb::arg("output"));
  io.def(
      "discard_output",
      [](OutputFile& output) {
        const Busy busy(output.borrow);
        std::unique_ptr<pavix::io::AtomicOutputFile> file = std::move(output.file);
        if (file) pavix::py::run_released([&] { file->discard(); });
      },
      nb::arg("output"));
  io.def(
      "sync_directory",
      [](const nb::bytes& directory) {
        std::string path = path_of(directory);
        pavix::py::run_released([&] { pavix::io::sync_directory(path); });
      },
      nb::arg("directory"));
}
