// Internal entry point for benchmarks: times the detection engine alone over many texts, so
// the cost of the public call can be told apart from the cost of the scan.
#include <nanobind/nanobind.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/detect.hpp"
#include "record_binding/placeholder_options.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

// (seconds, occurrences): the time the engine takes to detect the placeholders of every text
// of `texts` in turn, and how many it found.
nb::tuple time_detection(const std::array<nb::handle, 1>& given, const OptionArguments& arguments) {
  std::vector<std::string> texts;
  const nb::object items = py::fast_sequence(given[0], "texts: sequence of str");
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
  texts.reserve(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    texts.emplace_back(py::utf8_view(PySequence_Fast_GET_ITEM(items.ptr(), i), "texts: str"));
  }
  const placeholder::PlaceholderOptions options = read_options(arguments);
  std::uint64_t found = 0;
  const double seconds = py::run_released([&] {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
      found += placeholder::detect_placeholders_in_text(text, options).size();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  return nb::make_tuple(seconds, found);
}

}  // namespace
}  // namespace pavix::nativeformat

PAVIX_BINDINGS(placeholder_detect) {
  using namespace pavix::nativeformat;
  def_with_options<KeywordsFrom::auto_detect, 1>(
      m, "_time_detection", "(seconds, occurrences) of the engine alone.", &time_detection,
      std::make_tuple(nb::arg("texts").none()));
}
