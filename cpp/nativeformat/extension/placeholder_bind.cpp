// The placeholder functions, each one native call: check the arguments and the option bundle,
// run the engine (without the interpreter lock when the input is long enough to be worth it),
// build the result. Registered twice: as the native module's functions, which return plain
// tuples, and as the public functions of pavix.placeholders, which return its records.
#include <nanobind/nanobind.h>

#include <array>
#include <string_view>
#include <tuple>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/one_argument_call.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/canonical.hpp"
#include "placeholder/detect.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/reform.hpp"
#include "placeholder/unit_operations.hpp"
#include "placeholder_results.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/packed_road.hpp"
#include "record_binding/placeholder_options.hpp"
#include "record_binding/unit_conversion.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

namespace ph = placeholder;
using Texts1 = std::array<nb::handle, 1>;
using Texts3 = std::array<nb::handle, 3>;

// Views of the caller's strings: they stay valid for the call, which holds the arguments.
template <std::size_t N>
std::array<std::string_view, N> texts_of(const std::array<nb::handle, N>& given,
                                         std::size_t& total_bytes) {
  static constexpr std::array<const char*, 3> kCandidateTexts = {
      "candidate_source: str", "candidate_target: str", "query_source: str"};
  std::array<std::string_view, N> texts;
  total_bytes = 0;
  for (std::size_t i = 0; i < N; ++i) {
    texts[i] = py::utf8_view(given[i], N == 1 ? "text: str" : kCandidateTexts[i]);
    total_bytes += texts[i].size();
  }
  return texts;
}

std::vector<ph::PlaceholderOccurrence> detect(const Texts1& given,
                                              const OptionArguments& arguments) {
  std::size_t bytes = 0;
  const auto [text] = texts_of(given, bytes);
  const ph::PlaceholderOptions options = read_options(arguments);
  return py::run_released_when_long(bytes,
                                    [&] { return ph::detect_placeholders_in_text(text, options); });
}

// The occurrence vector of the last one-argument detect call, kept for its capacity so the
// next call does not allocate one. Taken and put back with the interpreter lock held; a call
// that finds it taken (another thread scanning a long text, a nested call) uses a new one.
std::vector<ph::PlaceholderOccurrence> spare_occurrences;
// A vector grown past this many occurrences is released instead of kept.
constexpr std::size_t kSpareOccurrences = 64;

// The public detect(text) as most callers write it, once per string and without options: the
// body of the one-argument path in front of nanobind's entry. It does what detect() does
// with every option at its default; an engine error (a limit) is declined, so the call runs
// again through nanobind's entry, which raises it as for any other call.
PyObject* detect_text(PyObject* argument) noexcept {
  std::vector<ph::PlaceholderOccurrence> found = std::move(spare_occurrences);
  spare_occurrences.clear();  // a moved-from vector is left valid, not necessarily empty
  try {
    std::size_t bytes = 0;
    const auto [text] = texts_of(Texts1{argument}, bytes);
    static const ph::PlaceholderOptions defaults{};
    py::run_released_when_long(bytes, [&] { ph::detect_placeholders_into(text, defaults, found); });
  } catch (nb::python_error& error) {
    error.restore();
    return nullptr;
  } catch (...) {
    return py::kDeclined;
  }
  PyObject* result = nullptr;
  try {
    result = occurrence_records(found).release().ptr();
  } catch (...) {
    py::translate_current_exception();
  }
  if (found.capacity() <= kSpareOccurrences) {
    found.clear();
    spare_occurrences = std::move(found);
  }
  return result;
}

ph::Projection project(const Texts1& given, const OptionArguments& arguments) {
  std::size_t bytes = 0;
  const auto [text] = texts_of(given, bytes);
  const ph::PlaceholderOptions options = read_options(arguments);
  return py::run_released_when_long(bytes,
                                    [&] { return ph::project_text_placeholders(text, options); });
}

ph::CanonicalText canonicalize(const Texts1& given, const OptionArguments& arguments) {
  std::size_t bytes = 0;
  const auto [text] = texts_of(given, bytes);
  const ph::PlaceholderOptions options = read_options(arguments);
  return py::run_released_when_long(
      bytes, [&] { return ph::canonicalize_text_placeholders(text, options); });
}

ph::ReformedText reform(const Texts3& given, const OptionArguments& arguments) {
  std::size_t bytes = 0;
  const auto [source, target, query] = texts_of(given, bytes);
  const ph::PlaceholderOptions options = read_options(arguments);
  return py::run_released_when_long(
      bytes, [&] { return ph::reform_candidate_target(source, target, query, options); });
}

// The package's functions take only its units; the native ones read any look-alike.
void expect_unit(nb::handle data) {
  const DataModelClasses classes = load_data_classes();
  if (!PyObject_TypeCheck(data.ptr(),
                          reinterpret_cast<PyTypeObject*>(classes.get(ModelClass::data)))) {
    py::throw_expected("data: pavix.data.structure.Data", data.ptr());
  }
}

// The classes that build a unit read under `read`: a text read with a lone surrogate (which
// the readers take in, from a JSON escape) comes out with it, as the readers project it.
DataModelClasses classes_after(const KeepingSurrogates& read) {
  DataModelClasses classes = load_data_classes();
  if (read.met) classes.keep_surrogates();
  return classes;
}

// Reads the unit, runs `operation` on its record without the lock, builds a new Data.
template <class Operation>
nb::object transform_unit(nb::handle data, Operation operation) {
  const KeepingSurrogates read;
  ReadUnit unit = read_unit(data.ptr());
  unit.record = py::run_released([&] { return operation(std::move(unit.record)); });
  return nb::steal(build_unit(classes_after(read), std::move(unit)));
}

// Arguments first (types, then the unit), then the meaning of the options, then the engine.
nb::object project_data(const std::array<nb::handle, 4>& given, const OptionArguments& arguments) {
  const bool runtime = read_flag(given[1], "runtime_placeholders: bool");
  const bool inline_codes = read_flag(given[2], "inline_placeholders: bool");
  const bool targets = read_flag(given[3], "project_targets: bool");
  const ConvertedOptions converted = convert_options(arguments);
  const KeepingSurrogates read;
  ReadUnit unit = read_unit(given[0].ptr());
  const ph::ProjectionSettings settings{build_options(converted), runtime, inline_codes, targets};
  unit.record =
      py::run_released([&] { return ph::project_data_record(std::move(unit.record), settings); });
  return nb::steal(build_unit(classes_after(read), std::move(unit)));
}

nb::object resolve_data(nb::handle data) {
  return transform_unit(data,
                        [](auto record) { return ph::resolve_data_record(std::move(record)); });
}

nb::object literalize_data(nb::handle data) {
  return transform_unit(data,
                        [](auto record) { return ph::literalize_data_record(std::move(record)); });
}

// The module functions: positional-or-keyword arguments, plain tuples.
void define_native_functions(nb::module_& m) {
  using nb::arg;
  constexpr auto kFree = KeywordsFrom::nowhere;
  def_with_options<kFree, 1>(
      m, "detect_placeholders", "The placeholders of `text`, as 9-tuples.",
      [](const Texts1& text, const OptionArguments& options) {
        return occurrence_tuples(detect(text, options));
      },
      std::make_tuple(arg("text").none()));
  def_with_options<kFree, 3>(
      m, "reform_placeholders", "(text, changed, signature) of a reformed candidate target.",
      [](const Texts3& texts, const OptionArguments& options) {
        return reformed_tuple(reform(texts, options));
      },
      std::make_tuple(arg("candidate_source").none(), arg("candidate_target").none(),
                      arg("query_source").none()));
  def_with_options<kFree, 1>(
      m, "project_placeholders", "(text, tag_map, parts, token_prefix) of a projected text.",
      [](const Texts1& text, const OptionArguments& options) {
        return projection_tuple(project(text, options));
      },
      std::make_tuple(arg("text").none()));
  def_with_options<kFree, 1>(
      m, "canonicalize_placeholders", "(text, signature) of the canonical form of `text`.",
      [](const Texts1& text, const OptionArguments& options) {
        return canonical_tuple(canonicalize(text, options));
      },
      std::make_tuple(arg("text").none()));
  def_with_options<kFree, 4>(
      m, "project_data_placeholders", "A new unit with its placeholders projected.", &project_data,
      std::make_tuple(arg("data").none(), arg("runtime_placeholders").none() = true,
                      arg("inline_placeholders").none() = true,
                      arg("project_targets").none() = true));
  m.def("resolve_data_placeholders", &resolve_data, arg("data").none());
  m.def("literalize_data_placeholders", &literalize_data, arg("data").none());
}

// The public functions of pavix.placeholders, under their public names and module path:
// keyword-only options, finished records.
void define_public_functions(nb::module_& m) {
  using nb::arg;
  nb::module_ scope = m.def_submodule("placeholder_functions");
  // Functions take the module path their scope has when they are defined.
  nb::object own_name = scope.attr("__name__");
  scope.attr("__name__") = "pavix.placeholders";
  constexpr auto kText = KeywordsFrom::auto_detect;
  def_with_options<kText, 1>(
      scope, "detect", "The placeholders of `text`, in text order.",
      [](const Texts1& text, const OptionArguments& options) {
        return occurrence_records(detect(text, options));
      },
      std::make_tuple(arg("text").none()));
  py::install_one_argument_call<&detect_text>(scope.attr("detect"));
  def_with_options<kText, 1>(
      scope, "project", "`text` with every placeholder replaced by a protected token.",
      [](const Texts1& text, const OptionArguments& options) {
        return projection_record(project(text, options));
      },
      std::make_tuple(arg("text").none()));
  def_with_options<kText, 1>(
      scope, "canonicalize",
      "The translation memory's match form of `text` and its placeholder signature.",
      [](const Texts1& text, const OptionArguments& options) {
        return canonical_record(canonicalize(text, options));
      },
      std::make_tuple(arg("text").none()));
  def_with_options<kText, 3>(
      scope, "reform",
      "A memory candidate's target with its placeholders rewritten for `query_source`.",
      [](const Texts3& texts, const OptionArguments& options) {
        return reformed_record(reform(texts, options));
      },
      std::make_tuple(arg("candidate_source").none(), arg("candidate_target").none(),
                      arg("query_source").none()));
  def_with_options<KeywordsFrom::options, 4>(
      scope, "project_data", "A new unit whose texts have their placeholders projected.",
      [](const std::array<nb::handle, 4>& given, const OptionArguments& options) {
        expect_unit(given[0]);
        return project_data(given, options);
      },
      std::make_tuple(arg("data").none(), nb::kw_only(), arg("runtime_placeholders").none() = true,
                      arg("inline_placeholders").none() = true,
                      arg("project_targets").none() = true));
  scope.def(
      "resolve_data",
      [](nb::handle data) {
        expect_unit(data);
        return resolve_data(data);
      },
      arg("data").none(), "A new unit with every projected token restored to its placeholder.");
  scope.def(
      "literalize_data",
      [](nb::handle data) {
        expect_unit(data);
        return literalize_data(data);
      },
      arg("data").none(),
      "A new unit whose tokens stay as literal text, without the codes behind them.");
  scope.attr("__name__") = own_name;
}

}  // namespace
}  // namespace pavix::nativeformat

PAVIX_BINDINGS(placeholders) {
  pavix::nativeformat::define_native_functions(m);
  pavix::nativeformat::define_public_functions(m);
  pavix::nativeformat::define_packed_road(m);
}
