// The seven placeholder functions: convert the arguments, run the engine with the
// interpreter lock released, convert the result back.
#include <nanobind/nanobind.h>

#include <string>

#include "data_model.hpp"
#include "placeholder/canonical.hpp"
#include "placeholder/detect.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/reform.hpp"
#include "placeholder/unit_operations.hpp"
#include "pavix/py/binding_registry.hpp"
#include "placeholder_options.hpp"
#include "unit_conversion.hpp"

namespace nb = nanobind;

namespace {

namespace ph = pavix::placeholder;
using pavix::nativeformat::build_options;
using pavix::nativeformat::OptionArguments;
using pavix::nativeformat::raise_engine_error;

std::string utf8(nb::str text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!data) throw nb::python_error();
  return std::string(data, static_cast<size_t>(size));
}

nb::str to_str(std::string_view text) {
  return nb::str(text.data(), text.size());
}

template <class T>
T value_or_raise(ph::PlaceholderResult<T>&& result) {
  if (!result) raise_engine_error(result.error());
  return std::move(result).value();
}

// Runs one engine call on plain C++ values without the interpreter lock; returns its value
// or raises its error.
template <class Engine>
auto run_released(Engine engine) {
  auto result = [&] {
    nb::gil_scoped_release release;
    return engine();
  }();
  return value_or_raise(std::move(result));
}

pavix::nativeformat::DataModel model() { return pavix::nativeformat::load_data_classes(); }

nb::object optional_index(const std::optional<std::size_t>& value) {
  return value ? nb::object(nb::int_(*value)) : nb::none();
}

nb::list detect(nb::str text, nb::object syntaxes, nb::object gettext_flags, bool auto_detect,
                nb::object max_input_bytes, nb::object max_occurrences,
                nb::object max_placeholder_bytes, nb::object max_nesting) {
  std::string input = utf8(text);
  auto options = build_options({syntaxes, gettext_flags, auto_detect, max_input_bytes,
                                max_occurrences, max_placeholder_bytes, max_nesting});
  auto found = run_released([&] { return ph::detect_placeholders_in_text(input, options); });
  nb::list out;
  for (const auto& occurrence : found) {
    out.append(nb::make_tuple(
        to_str(ph::syntax_name(occurrence.syntax)), to_str(ph::role_name(occurrence.role)),
        to_str(ph::value_type_name(occurrence.value_type)), to_str(occurrence.key),
        occurrence.start_byte, occurrence.end_byte, optional_index(occurrence.key_start_byte),
        optional_index(occurrence.key_end_byte), to_str(occurrence.original_text)));
  }
  return out;
}

nb::tuple reform(nb::str candidate_source, nb::str candidate_target, nb::str query_source,
                 nb::object syntaxes, nb::object gettext_flags, bool auto_detect,
                 nb::object max_input_bytes, nb::object max_occurrences,
                 nb::object max_placeholder_bytes, nb::object max_nesting) {
  std::string source = utf8(candidate_source);
  std::string target = utf8(candidate_target);
  std::string query = utf8(query_source);
  auto options = build_options({syntaxes, gettext_flags, auto_detect, max_input_bytes,
                                max_occurrences, max_placeholder_bytes, max_nesting});
  auto result =
      run_released([&] { return ph::reform_candidate_target(source, target, query, options); });
  return nb::make_tuple(to_str(result.text), result.changed, to_str(result.signature));
}

nb::tuple project(nb::str text, nb::object syntaxes, nb::object gettext_flags, bool auto_detect,
                  nb::object max_input_bytes, nb::object max_occurrences,
                  nb::object max_placeholder_bytes, nb::object max_nesting) {
  std::string input = utf8(text);
  auto options = build_options({syntaxes, gettext_flags, auto_detect, max_input_bytes,
                                max_occurrences, max_placeholder_bytes, max_nesting});
  auto result = run_released([&] { return ph::project_text_placeholders(input, options); });
  const auto& classes = model();
  nb::object tag_map = nb::steal(pavix::nativeformat::build_tag_map(classes, result.tag_map));
  nb::object parts = nb::steal(pavix::nativeformat::build_parts(classes, result.parts));
  return nb::make_tuple(to_str(result.text), tag_map, parts, to_str(result.token_prefix));
}

nb::tuple canonicalize_text(nb::str text, nb::object syntaxes, nb::object gettext_flags,
                            bool auto_detect, nb::object max_input_bytes,
                            nb::object max_occurrences, nb::object max_placeholder_bytes,
                            nb::object max_nesting) {
  std::string input = utf8(text);
  auto options = build_options({syntaxes, gettext_flags, auto_detect, max_input_bytes,
                                max_occurrences, max_placeholder_bytes, max_nesting});
  auto result = run_released([&] { return ph::canonicalize_text_placeholders(input, options); });
  return nb::make_tuple(to_str(result.text), to_str(result.signature));
}

// Reads the unit, runs `operation` on its record without the lock, builds a new Data.
template <class Operation>
nb::object transform_unit(nb::handle data, Operation operation) {
  const auto& classes = model();
  auto unit = pavix::nativeformat::read_unit(data.ptr());
  unit.record = run_released([&] { return operation(std::move(unit.record)); });
  return nb::steal(pavix::nativeformat::build_unit(classes, std::move(unit)));
}

nb::object project_data(nb::object data, bool runtime_placeholders, bool inline_placeholders,
                        bool project_targets, nb::object syntaxes, nb::object gettext_flags,
                        bool auto_detect, nb::object max_input_bytes, nb::object max_occurrences,
                        nb::object max_placeholder_bytes, nb::object max_nesting) {
  // Argument types first, then the unit, then the meaning of the options.
  auto converted =
      pavix::nativeformat::convert_options({syntaxes, gettext_flags, auto_detect, max_input_bytes,
                                            max_occurrences, max_placeholder_bytes, max_nesting});
  const auto& classes = model();
  auto unit = pavix::nativeformat::read_unit(data.ptr());
  ph::ProjectionSettings settings{build_options(converted), runtime_placeholders,
                                  inline_placeholders, project_targets};
  unit.record =
      run_released([&] { return ph::project_data_record(std::move(unit.record), settings); });
  return nb::steal(pavix::nativeformat::build_unit(classes, std::move(unit)));
}

nb::object resolve_data(nb::object data) {
  return transform_unit(data,
                        [](auto record) { return ph::resolve_data_record(std::move(record)); });
}

nb::object literalize_data(nb::object data) {
  return transform_unit(data,
                        [](auto record) { return ph::literalize_data_record(std::move(record)); });
}

}  // namespace

PAVIX_BINDINGS(placeholders) {
  auto none = nb::none();
  m.def("detect_placeholders", &detect, nb::arg("text"), nb::arg("syntaxes") = none,
        nb::arg("gettext_flags") = none, nb::arg("auto_detect") = true,
        nb::arg("max_input_bytes") = none, nb::arg("max_occurrences") = none,
        nb::arg("max_placeholder_bytes") = none, nb::arg("max_nesting") = none);
  m.def("reform_placeholders", &reform, nb::arg("candidate_source"), nb::arg("candidate_target"),
        nb::arg("query_source"), nb::arg("syntaxes") = none, nb::arg("gettext_flags") = none,
        nb::arg("auto_detect") = true, nb::arg("max_input_bytes") = none,
        nb::arg("max_occurrences") = none, nb::arg("max_placeholder_bytes") = none,
        nb::arg("max_nesting") = none);
  m.def("project_placeholders", &project, nb::arg("text"), nb::arg("syntaxes") = none,
        nb::arg("gettext_flags") = none, nb::arg("auto_detect") = true,
        nb::arg("max_input_bytes") = none, nb::arg("max_occurrences") = none,
        nb::arg("max_placeholder_bytes") = none, nb::arg("max_nesting") = none);
  m.def("canonicalize_placeholders", &canonicalize_text, nb::arg("text"),
        nb::arg("syntaxes") = none, nb::arg("gettext_flags") = none, nb::arg("auto_detect") = true,
        nb::arg("max_input_bytes") = none, nb::arg("max_occurrences") = none,
        nb::arg("max_placeholder_bytes") = none, nb::arg("max_nesting") = none);
  m.def("project_data_placeholders", &project_data, nb::arg("data"),
        nb::arg("runtime_placeholders") = true, nb::arg("inline_placeholders") = true,
        nb::arg("project_targets") = true, nb::arg("syntaxes") = none,
        nb::arg("gettext_flags") = none, nb::arg("auto_detect") = true,
        nb::arg("max_input_bytes") = none, nb::arg("max_occurrences") = none,
        nb::arg("max_placeholder_bytes") = none, nb::arg("max_nesting") = none);
  m.def("resolve_data_placeholders", &resolve_data, nb::arg("data"));
  m.def("literalize_data_placeholders", &literalize_data, nb::arg("data"));
}
