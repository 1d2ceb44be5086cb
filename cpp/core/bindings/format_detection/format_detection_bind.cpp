// pavixcore.format_detection: the probes behind pavix.format_detection. Formats come back as
// the values of PavixInputFormat, which the Python module turns into members.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <string>

#include "format_detection/detect.hpp"
#include "format_detection/json_probe.hpp"
#include "format_detection/limits.hpp"
#include "format_detection/office_probe.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
namespace detection = pavix::format_detection;

namespace {

// Makes a Python str, so it must run with the lock held: the bindings below call it on the result
// of run_released, not inside it.
nb::str value_of(detection::InputFormat format) {
  return pavix::py::to_str(detection::format_value(format));
}

// An owned copy, so a probe running without the lock reads no memory of the Python object.
std::string path_text(nb::handle path) {
  return pavix::py::utf8_copy(path);
}

// Borrows the object's buffer without copying, so the view lasts only as long as `data`.
// Subclasses of bytes pass; a bytearray or memoryview is refused.
std::string_view bytes_view(nb::handle data) {
  if (!PyBytes_Check(data.ptr())) pavix::py::throw_expected("bytes", data.ptr());
  return {PyBytes_AS_STRING(data.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr()))};
}

// Looks the value up by comparing it with format_value of the three office formats. The value of
// any other InputFormat ends in the error as well, and throw_error leaves by exception, which is
// why no return follows the loop.
detection::InputFormat format_of_value(std::string_view value) {
  using detection::InputFormat;
  for (InputFormat format : {InputFormat::kXlsx, InputFormat::kDocx, InputFormat::kPptx})
    if (detection::format_value(format) == value) return format;
  pavix::throw_error(pavix::ErrorCode::office_format_expected);
}

}  // namespace

PAVIX_BINDINGS(format_detection) {
  nb::module_ sub = pavix::bind::submodule(m, "format_detection", "Input format probes");
  sub.def("detect_path", [](nb::handle path) {
    const std::string text = path_text(path);
    return value_of(pavix::py::run_released([&] { return detection::detect_path(text); }));
  });
  sub.def("detect_bytes", [](nb::handle data) {
    const std::string_view bytes = bytes_view(data);
    // The bytes object stays referenced by the caller's frame while the GIL is released.
    return value_of(pavix::py::run_released([&] { return detection::detect_bytes(bytes); }));
  });
  sub.def("path_has_magic", [](nb::handle path) {
    const std::string text = path_text(path);
    return pavix::py::run_released([&] { return detection::path_has_magic(text); });
  });
  sub.def("first_significant_line", [](nb::handle data) {
    // Runs with the lock held throughout; the result is only a view, so its bytes are copied into
    // a new object for the caller.
    const std::string_view line = detection::first_significant_line(bytes_view(data));
    return nb::bytes(line.data(), line.size());
  });
  sub.def("path_is_document_dump", [](nb::handle path) {
    const std::string text = path_text(path);
    return pavix::py::run_released([&] { return detection::path_is_document_dump(text); });
  });
  sub.def("bytes_are_document_dump", [](nb::handle data) {
    // The source is built before the lock is released, since bytes_view inspects a Python object
    // and may raise a TypeError.
    pavix::io::MemoryByteSource source(bytes_view(data));
    return pavix::py::run_released([&] { return detection::is_document_dump(source); });
  });
  sub.def("office_path_format", [](nb::handle path, nb::handle expected) {
    const std::string text = path_text(path);
    // Resolved before the probe, so an unexpected value raises without office_path_format being
    // called. A view is enough here because format_of_value is done with it when it returns.
    const detection::InputFormat format = format_of_value(pavix::py::utf8_view(expected));
    return value_of(
        pavix::py::run_released([&] { return detection::office_path_format(text, format); }));
  });
  sub.def("format_from_root", [](nb::handle name) {
    // The name is read through a view and the lock stays held, so no copy is needed.
    return value_of(detection::format_from_root(pavix::py::utf8_view(name)));
  });

  // The probes' bounds, which pavix.format_detection mirrors.
  sub.attr("MAX_MAGIC_LINE_BYTES") = detection::kMaxMagicLineBytes;
  sub.attr("JSON_PROBE_CHUNK_CHARS") = detection::kJsonProbeChunkChars;
  sub.attr("JSON_PROBE_CAPTURE_CHARS") = detection::kJsonProbeCaptureChars;
  sub.attr("JSON_PROBE_MAX_DEPTH") = detection::kJsonProbeMaxDepth;
  sub.attr("ZIP_PROBE_MAX_ENTRIES") = detection::kZipProbeMaxEntries;
  sub.attr("ZIP_PROBE_MAX_CONTENT_TYPES_BYTES") = detection::kZipProbeMaxContentTypesBytes;
}
