// Internal entry point that runs placeholder detection and returns only the number of
// occurrences: lets benchmarks measure the scan without building result objects.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/string_view.h>
#include <nanobind/stl/vector.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/detect.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"

namespace nb = nanobind;
namespace ph = pavix::placeholder;

namespace {

std::size_t detect_count(std::string_view text, std::vector<std::string> syntaxes,
                         std::optional<std::uint64_t> max_input_bytes,
                         std::optional<std::uint64_t> max_occurrences,
                         std::optional<std::uint64_t> max_placeholder_bytes,
                         std::optional<std::uint64_t> max_nesting) {
  auto built = ph::build_placeholder_options(syntaxes, {}, true);
  if (!built) throw pavix::ValueError(built.error().message);
  ph::PlaceholderOptions options = std::move(built).value();
  options.max_input_bytes = max_input_bytes.value_or(options.max_input_bytes);
  options.max_occurrences = max_occurrences.value_or(options.max_occurrences);
  options.max_placeholder_bytes = max_placeholder_bytes.value_or(options.max_placeholder_bytes);
  options.max_nesting = max_nesting.value_or(options.max_nesting);

  nb::gil_scoped_release released;
  auto found = ph::detect_placeholders_in_text(text, options);
  if (!found) throw pavix::ValueError(found.error().message);
  return found.value().size();
}

}  // namespace

PAVIX_BINDINGS(placeholder_detect) {
  m.def("_detect_count", &detect_count, nb::arg("text"),
        nb::arg("syntaxes") = std::vector<std::string>{}, nb::kw_only(),
        nb::arg("max_input_bytes") = nb::none(), nb::arg("max_occurrences") = nb::none(),
        nb::arg("max_placeholder_bytes") = nb::none(), nb::arg("max_nesting") = nb::none());
}
