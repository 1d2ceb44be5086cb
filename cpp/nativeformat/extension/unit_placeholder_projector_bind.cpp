// The placeholder step of the extraction projection, for many units with one setting: the
// options are built once per distinct gettext flags instead of once per unit, a unit is read
// into its record and projected, and a unit with nothing to project is handed back itself
// instead of being rebuilt as an equal new one. Errors are those of project_data_placeholders,
// in the same order (data reading, options, engine).
#include <nanobind/nanobind.h>

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data_model.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/gc_pause.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/unit_operations.hpp"
#include "placeholder_options.hpp"
#include "unit_conversion.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

namespace ph = placeholder;

// Distinct gettext flag strings whose options are kept; past that, options are built per unit
// (a catalogue has a handful of distinct flag lines, a crafted one could have one per unit).
constexpr std::size_t kCachedFlagLines = 64;

std::size_t text_bytes(const UnitRecord& unit) {
  std::size_t bytes = unit.source.size() + (unit.target ? unit.target->size() : 0);
  for (const auto& target : unit.targets) bytes += target.text ? target.text->size() : 0;
  return bytes;
}

class UnitPlaceholderProjector {
 public:
  // `syntaxes` as the placeholder functions take them (names, or None); read here, so its
  // errors come before any unit is read, as they do for project_data_placeholders.
  UnitPlaceholderProjector(nb::handle runtime_placeholders, nb::handle inline_placeholders,
                           nb::handle syntaxes)
      : runtime_(read_flag(runtime_placeholders, "runtime_placeholders: bool")),
        inline_(read_flag(inline_placeholders, "inline_placeholders: bool")),
        converted_(
            convert_options(OptionArguments{syntaxes,
                                            nb::none(),
                                            nb::handle(Py_True),
                                            {nb::none(), nb::none(), nb::none(), nb::none()}})) {}

  // `data` with its placeholders projected: a new Data, or `data` itself when no text had
  // anything to project. `flags` is the unit's gettext flag line (a non-empty str) or None.
  nb::object project(nb::handle data, nb::handle flags) {
    std::string line = flag_line(flags);
    ReadUnit unit = read_unit(data.ptr());
    std::deque<ph::ProjectionSettings> overflow;
    const ph::ProjectionSettings& settings = settings_for(std::move(line), overflow);
    const bool changed = py::run_released_when_long(text_bytes(unit.record), [&] {
      return ph::project_data_record_in_place(unit.record, settings);
    });
    if (!changed) return nb::borrow(data);
    const DataModelClasses classes = load_data_classes();
    const py::GcPause pause;
    return nb::steal(build_unit(classes, std::move(unit)));
  }

  // project() for every unit of `units` with the flags of the same position, the engine
  // running once without the interpreter lock for the whole list. The first failure raises
  // and nothing is returned; which unit failed first is for the caller to find out.
  nb::list project_many(nb::handle units, nb::handle flags) {
    if (!PyList_CheckExact(units.ptr()) || !PyList_CheckExact(flags.ptr()) ||
        PyList_GET_SIZE(units.ptr()) != PyList_GET_SIZE(flags.ptr()))
      throw nb::type_error("two lists of the same length expected");
    const Py_ssize_t count = PyList_GET_SIZE(units.ptr());
    std::vector<ReadUnit> records;
    std::vector<const ph::ProjectionSettings*> settings;
    std::deque<ph::ProjectionSettings> overflow;
    records.reserve(static_cast<std::size_t>(count));
    settings.reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
      std::string line = flag_line(PyList_GET_ITEM(flags.ptr(), i));
      records.push_back(read_unit(PyList_GET_ITEM(units.ptr(), i)));
      settings.push_back(&settings_for(std::move(line), overflow));
    }
    std::vector<char> changed(records.size(), 0);
    py::run_released([&] {
      for (std::size_t i = 0; i < records.size(); ++i)
        changed[i] = ph::project_data_record_in_place(records[i].record, *settings[i]) ? 1 : 0;
    });
    const DataModelClasses classes = load_data_classes();
    const py::GcPause pause;
    nb::list result;
    for (Py_ssize_t i = 0; i < count; ++i) {
      const auto index = static_cast<std::size_t>(i);
      if (!changed[index]) {
        result.append(nb::handle(PyList_GET_ITEM(units.ptr(), i)));
        continue;
      }
      result.append(nb::steal(build_unit(classes, std::move(records[index]))));
    }
    return result;
  }

 private:
  static std::string flag_line(nb::handle flags) {
    if (flags.is_none()) return {};
    return std::string(py::utf8_view(flags, "gettext_flags: str"));
  }

  // Settings of one flag line, built the first time that line is met; kept in `overflow`
  // (which the caller holds for as long as it uses them) once the cache is full.
  const ph::ProjectionSettings& settings_for(std::string line,
                                             std::deque<ph::ProjectionSettings>& overflow) {
    if (auto found = cache_.find(line); found != cache_.end()) return found->second;
    ConvertedOptions converted = converted_;
    if (!line.empty()) converted.gettext_flags.push_back(line);
    ph::ProjectionSettings settings{build_options(converted), runtime_, inline_, true};
    if (cache_.size() >= kCachedFlagLines) return overflow.emplace_back(std::move(settings));
    return cache_.emplace(std::move(line), std::move(settings)).first->second;
  }

  bool runtime_;
  bool inline_;
  ConvertedOptions converted_;
  std::unordered_map<std::string, ph::ProjectionSettings> cache_;
};

}  // namespace
}  // namespace pavix::nativeformat

PAVIX_BINDINGS(unit_placeholder_projector) {
  using pavix::nativeformat::UnitPlaceholderProjector;
  nb::class_<UnitPlaceholderProjector>(m, "_UnitPlaceholderProjector")
      .def(nb::init<nb::handle, nb::handle, nb::handle>(), nb::arg("runtime_placeholders").none(),
           nb::arg("inline_placeholders").none(), nb::arg("syntaxes").none())
      .def("project", &UnitPlaceholderProjector::project, nb::arg("data").none(),
           nb::arg("flags").none())
      .def("project_many", &UnitPlaceholderProjector::project_many, nb::arg("units").none(),
           nb::arg("flags").none());
}
