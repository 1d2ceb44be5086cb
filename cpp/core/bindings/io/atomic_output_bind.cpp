// The file-system steps of the atomic output for the Python layer (pavix.io.atomic), which
// keeps the stream, the cancellation tests and the order of the steps. Paths arrive in the
// file-system encoding (os.fsencode), so any name the platform accepts works.
#include <nanobind/nanobind.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <unistd.h>

#include "pavix/io/temporary_file.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/release.hpp"

namespace nb = nanobind;

namespace {

std::string path_of(const nb::bytes& path) {
  return std::string(path.c_str(), path.size());
}

// The temporary file that will replace `target`: "." + name + "." + random + ".tmp" in the
// target's directory, permission bits 600 for a new target and the old bits for a regular
// file that is replaced (a catalogue that others read stays readable after a re-export).
std::pair<int, nb::bytes> create_output_file(const nb::bytes& target) {
  std::string path = path_of(target);
  pavix::io::TemporaryFile file = pavix::py::run_released([&] {
    std::optional<mode_t> kept = pavix::io::regular_file_permissions(path);
    pavix::io::TemporaryFile created = pavix::io::create_temporary_file(
        pavix::io::parent_directory(path), "." + pavix::io::final_name(path) + ".", ".tmp");
    if (kept) {
      try {
        pavix::io::set_permissions(created.descriptor, *kept);
      } catch (...) {
        ::close(created.descriptor);
        pavix::io::remove_file(created.path);
        throw;
      }
    }
    return created;
  });
  return {file.descriptor, nb::bytes(file.path.data(), file.path.size())};
}

}  // namespace

PAVIX_BINDINGS(io_atomic) {
  nb::module_ io = m.def_submodule("io", "File I/O foundation");
  io.def("create_output_file", &create_output_file, nb::arg("target"));
  io.def(
      "sync_descriptor",
      [](int fd) { pavix::py::run_released([&] { pavix::io::sync_descriptor(fd); }); },
      nb::arg("descriptor"));
  io.def(
      "sync_directory",
      [](const nb::bytes& directory) {
        std::string path = path_of(directory);
        pavix::py::run_released([&] { pavix::io::sync_directory(path); });
      },
      nb::arg("directory"));
  io.def(
      "replace_file",
      [](const nb::bytes& from, const nb::bytes& to) {
        std::string source = path_of(from), target = path_of(to);
        pavix::py::run_released([&] { pavix::io::replace_file(source, target); });
      },
      nb::arg("source"), nb::arg("target"));
  io.def(
      "remove_file",
      [](const nb::bytes& path) {
        std::string name = path_of(path);
        pavix::py::run_released([&] { pavix::io::remove_file(name); });
      },
      nb::arg("path"));
}
