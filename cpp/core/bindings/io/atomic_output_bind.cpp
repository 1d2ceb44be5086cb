// The file-system steps of the atomic output for the Python layer (pavix.io.atomic), which
// keeps the stream, the cancellation tests and the order of the steps. Paths arrive in the
// file-system encoding (os.fsencode), so any name the platform accepts works. The output is
// an object of this module, never a bare descriptor number, so no call here can be pointed
// at a descriptor the package does not own.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/unique_ptr.h>

#include <memory>
#include <string>

#include "pavix/io/atomic_output_file.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"

namespace nb = nanobind;

namespace {

std::string path_of(const nb::bytes& path) {
  return std::string(path.c_str(), path.size());
}

// One output: staged beside its target (0666 less the umask for a new target, the old bits
// for a regular file that is replaced), or a special file written in place.
struct OutputFile {
  std::unique_ptr<pavix::io::AtomicOutputFile> file;
};

// Runs `step` on the output's file without the interpreter lock. The file is taken out of
// the output for that time and put back however the step ends: a call from another thread
// meanwhile finds the output closed instead of freeing or using the file being worked on.
template <class Step>
void run_on_file(OutputFile& output, Step step) {
  std::unique_ptr<pavix::io::AtomicOutputFile> file = std::move(output.file);
  if (!file) pavix::throw_error(pavix::ErrorCode::output_file_closed);
  struct HandBack {
    OutputFile& output;
    std::unique_ptr<pavix::io::AtomicOutputFile>& file;
    ~HandBack() { output.file = std::move(file); }
  } hand_back{output, file};
  pavix::py::run_released([&] { step(*file); });
}

OutputFile create_output_file(const nb::bytes& target) {
  std::string path = path_of(target);
  return pavix::py::run_released(
      [&] { return OutputFile{std::make_unique<pavix::io::AtomicOutputFile>(path)}; });
}

// The name a stream over the output shows: the staged file's while it has one, else the
// target's (an unnamed staged file, or a special file written in place).
nb::bytes output_name(const OutputFile& output) {
  if (!output.file) return nb::bytes("", 0);
  const std::string& name =
      output.file->temporary_path().empty() ? output.file->target() : output.file->temporary_path();
  return nb::bytes(name.data(), name.size());
}

}  // namespace

PAVIX_BINDINGS(io_atomic) {
  nb::module_ io = m.def_submodule("io", "File I/O foundation");
  nb::class_<OutputFile>(io, "OutputFile")
      .def_prop_ro(
          "descriptor",
          [](const OutputFile& output) { return output.file ? output.file->descriptor() : -1; })
      .def_prop_ro("name", &output_name)
      .def_prop_ro("in_place",
                   [](const OutputFile& output) { return output.file && output.file->in_place(); });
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
