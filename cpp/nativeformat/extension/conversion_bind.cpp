// convert_interchange and materialize_interchange (interchange_materialize.hpp): whole-file
// fast paths between PO, TMX and XLIFF. Arguments are checked and copied with the interpreter
// lock held; every file step runs without it; a conversion builds no interpreter object at
// all. Both return None for inputs they decline, so the package can fall back to its own
// readers and writers.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>

#include "conversion/convert.hpp"
#include "conversion/input_failure.hpp"
#include "file_work.hpp"
#include "interchange_error.hpp"
#include "interchange_materialize.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"

namespace nb = nanobind;

namespace {

namespace nf = pavix::nativeformat;
namespace cv = pavix::conversion;

using nf::optional_text_argument;
using nf::run_file_work;
using nf::text_argument;

nb::object convert_interchange(nb::handle source_path, nb::handle target_path,
                               nb::handle input_format, nb::handle output_format,
                               nb::handle source_language, nb::handle target_language,
                               nb::handle mode, nb::handle copy_if_same) {
  cv::ConversionRequest request;
  request.source_path = text_argument(source_path, "source_path: str");
  request.target_path = text_argument(target_path, "target_path: str");
  request.input_format = text_argument(input_format, "input_format: str");
  request.output_format = text_argument(output_format, "output_format: str");
  request.source_language = optional_text_argument(source_language, "source_language: str");
  request.target_language = optional_text_argument(target_language, "target_language: str");
  request.mode = text_argument(mode, "mode: str");
  if (!PyBool_Check(copy_if_same.ptr())) {
    pavix::py::throw_expected("copy_if_same: bool", copy_if_same.ptr());
  }
  request.copy_if_same = copy_if_same.ptr() == Py_True;
  cv::check_conversion_request(request);
  std::optional<std::uint64_t> count;
  try {
    count = run_file_work([&] { return cv::convert_interchange(request); });
  } catch (const cv::InputFailure& failure) {
    nf::raise_interchange_error(failure.error, request.source_path, failure.where);
  }
  if (!count) return nb::none();
  return nb::steal(PyLong_FromUnsignedLongLong(*count));
}

}  // namespace

PAVIX_BINDINGS(conversion) {
  m.def("convert_interchange", &convert_interchange, nb::arg("source_path").none(),
        nb::arg("target_path").none(), nb::arg("input_format").none(),
        nb::arg("output_format").none(), nb::arg("source_language").none() = nb::none(),
        nb::arg("target_language").none() = nb::none(), nb::arg("mode").none() = "full",
        nb::arg("copy_if_same").none() = false);
  m.def(
      "materialize_interchange",
      [](nb::handle path, nb::handle format_name, nb::handle source_language,
         nb::handle target_language, nb::handle domain, nb::handle mode) {
        return nf::materialize_interchange(path, format_name, source_language, target_language,
                                           domain, mode, nb::none(), nb::none());
      },
      nb::arg("path").none(), nb::arg("format_name").none(),
      nb::arg("source_language").none() = nb::none(),
      nb::arg("target_language").none() = nb::none(), nb::arg("domain").none() = nb::none(),
      nb::arg("mode").none() = "full");
  // The same with the placeholders of each unit projected as a ProjectionOptions asks, and
  // `bar` (None or an object with update(n)) advanced by the units of each batch built.
  m.def("_materialize_interchange_projected", &nf::materialize_interchange, nb::arg("path").none(),
        nb::arg("format_name").none(), nb::arg("source_language").none(),
        nb::arg("target_language").none(), nb::arg("domain").none(), nb::arg("mode").none(),
        nb::arg("projection").none(), nb::arg("bar").none() = nb::none());
}
