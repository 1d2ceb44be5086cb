/*
 * Reads a unit into its record, finds the settings of its gettext flag line, lets the engine
 * rewrite the record and builds a new Data only if a text changed. Python objects are touched with
 * the interpreter lock held, before and after the engine's step. Records a reader already holds go
 * through with_record_settings(), which needs no Python object. Both roads share one cache of
 * settings that has no lock of its own, so a projector serves one thread at a time.
 * RecordProjection holds the options of a call and makes its projector in prepare(), which must
 * come before the first record.
 */
#include "record_binding/unit_placeholder_projector.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/projection_record.hpp"
#include "record_binding/unit_conversion.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

namespace ph = placeholder;

// Distinct gettext flag strings whose options are kept; past that, options are built per unit
// (a catalogue has a handful of distinct flag lines, a crafted one could have one per unit).
constexpr std::size_t kCachedFlagLines = 64;

// Counts bytes, not characters, with an absent text as zero; project() passes the sum on as the
// measure of how long the engine will work.
std::size_t text_bytes(const UnitRecord& unit) {
  std::size_t bytes = unit.source.size() + (unit.target ? unit.target->size() : 0);
  for (const auto& target : unit.targets) bytes += target.text ? target.text->size() : 0;
  return bytes;
}

// None becomes the empty line, which is also the cache key for no flags. The text is copied
// because the line may stay in the cache after the str is gone.
std::string flag_line(nb::handle flags) {
  if (flags.is_none()) return {};
  return std::string(py::utf8_view(flags, "gettext_flags: str"));
}

}  // namespace

// The syntaxes are converted once, so a bad one fails here before a unit is read. The result is
// the base that settings_for() copies for each new flag line.
UnitPlaceholderProjector::UnitPlaceholderProjector(bool runtime_placeholders,
                                                   bool inline_placeholders, nb::handle syntaxes)
    : runtime_(runtime_placeholders),
      inline_(inline_placeholders),
      converted_(
          convert_options(OptionArguments{syntaxes,
                                          nb::none(),
                                          nb::handle(Py_True),
                                          {nb::none(), nb::none(), nb::none(), nb::none()}})) {}

// With 64 lines cached, a 65th goes to `overflow` and is built again when a later call meets it.
// No entry is evicted, so references into the cache last as long as the projector.
const UnitPlaceholderProjector::Settings& UnitPlaceholderProjector::settings_for(
    std::string line, std::deque<Settings>& overflow) {
  if (auto found = cache_.find(line); found != cache_.end()) return found->second;
  ConvertedOptions converted = converted_;
  // Copied, not moved: the line is still needed below as the cache key.
  if (!line.empty()) converted.gettext_flags.push_back(line);
  Settings settings{build_options(converted), runtime_, inline_, true};
  if (cache_.size() >= kCachedFlagLines) return overflow.emplace_back(std::move(settings));
  return cache_.emplace(std::move(line), std::move(settings)).first->second;
}

// The classes that build a unit read under `read`: decoding lone surrogates again when it met
// some, so a unit comes out of the projection with the texts it went in with.
static DataModelClasses classes_after(const KeepingSurrogates& read) {
  DataModelClasses classes = load_data_classes();
  if (read.met) classes.keep_surrogates();
  return classes;
}

nb::object UnitPlaceholderProjector::project(nb::handle data, nb::handle flags) {
  std::string line = flag_line(flags);
  // Must exist before the unit is read, since classes_after() asks it whether that reading met
  // lone surrogates.
  const KeepingSurrogates read;
  ReadUnit unit = read_unit(data.ptr());
  // Declared out here because `settings` may refer into it until the engine is done.
  std::deque<Settings> overflow;
  const Settings& settings = settings_for(std::move(line), overflow);
  const bool changed = py::run_released_when_long(text_bytes(unit.record), [&] {
    return ph::project_data_record_in_place(unit.record, settings);
  });
  if (!changed) return nb::borrow(data);
  const DataModelClasses classes = classes_after(read);
  return nb::steal(build_unit(classes, std::move(unit)));
}

// Tries the cheapest source of settings first. It takes a callback instead of returning a
// reference because settings made past the cache limit live in a local deque that ends with this
// call.
template <class Project>
bool UnitPlaceholderProjector::with_record_settings(const UnitRecord& record, Project project) {
  if (!flag_lines_possible_) {
    if (!without_flags_) {
      // The settings are copied into the member, so they outlast this deque even when the cache
      // was full.
      std::deque<Settings> overflow;
      without_flags_.emplace(settings_for({}, overflow));
    }
    return project(*without_flags_);
  }
  std::string_view line;
  // The last entry wins, as it does in the extensions dict built from the record.
  for (const auto& [key, value] : record.extensions)
    if (key == "flags") line = value;
  // Units mostly have the flag line of the unit before: its settings are at hand.
  if (last_settings_ && line == last_line_) return project(*last_settings_);
  // Most units find their settings cached: no spare storage is made for them.
  if (const auto found = cache_.find(std::string(line)); found != cache_.end()) {
    // Remembered only for settings found in the cache. A pointer to those in `overflow` would
    // dangle once this call returns.
    last_line_.assign(line);
    last_settings_ = &found->second;
    return project(found->second);
  }
  std::deque<Settings> overflow;
  return project(settings_for(std::string(line), overflow));
}

bool UnitPlaceholderProjector::project_record(UnitRecord& record) {
  return with_record_settings(record, [&](const Settings& settings) {
    return ph::project_data_record_in_place(record, settings);
  });
}

bool UnitPlaceholderProjector::project_record(UnitRecord& record, unit::PackedBatchCodes& codes) {
  return with_record_settings(record, [&](const Settings& settings) {
    return ph::project_data_record_packed(record, settings, codes);
  });
}

bool UnitPlaceholderProjector::project_record(UnitRecord& record,
                                              std::span<const ph::CodeAsRead> codes_read,
                                              std::span<const ph::PartAsRead> parts_read,
                                              unit::PackedBatchCodes& codes) {
  return with_record_settings(record, [&](const Settings& settings) {
    return ph::project_viewed_source_packed(record, codes_read, parts_read, settings, codes);
  });
}

// With None the switches stay false, so active() is false and prepare() makes no projector.
RecordProjection::RecordProjection(nb::handle options) {
  if (options.is_none()) return;
  const ProjectionRecord record =
      read_projection_record(options, "pavix.parsers.projection.ProjectionOptions or None");
  // Holding a reference keeps the object's address from being reused, so the identity test in
  // same_options() cannot match a different, later object.
  options_ = nb::borrow(options);
  include_tags_ = record.is_true(ProjectionField::include_tags);
  runtime_ = record.is_true(ProjectionField::runtime_placeholders);
  inline_ = record.is_true(ProjectionField::inline_placeholders);
  syntaxes_ = record[ProjectionField::placeholder_syntaxes];
}

// A second call keeps the projector and the settings it has cached. Without active() there is
// none, so project_one() may be called only when active() holds.
void RecordProjection::prepare() {
  if (active() && !projector_) {
    projector_.emplace(runtime_, inline_, syntaxes_);
    if (!flag_lines_possible_) projector_->without_flag_lines();
  }
}

// The header's templates pass their whole loop as `work`, so the lock is released once for a batch
// and not once for each record.
void RecordProjection::project_released(const std::function<void()>& work) {
  py::run_released(work);
}

// Uses the same reading and building steps as project(), surrogates included, but has no shortcut
// for an unchanged unit.
nb::object UnitPlaceholderProjector::rebuild(nb::handle data) {
  const KeepingSurrogates read;
  ReadUnit unit = read_unit(data.ptr());
  const DataModelClasses classes = classes_after(read);
  return nb::steal(build_unit(classes, std::move(unit)));
}

// Works in three passes: read all units, project all records, build the changed ones. The vectors
// stay aligned by position.
nb::list UnitPlaceholderProjector::project_many(nb::handle units, nb::handle flags) {
  if (!PyList_CheckExact(units.ptr()) || !PyList_CheckExact(flags.ptr()) ||
      PyList_GET_SIZE(units.ptr()) != PyList_GET_SIZE(flags.ptr()))
    pavix::throw_error(pavix::ErrorCode::two_lists_of_same_length);
  const Py_ssize_t count = PyList_GET_SIZE(units.ptr());
  std::vector<ReadUnit> records;
  // Pointers stay valid while later lines are added: neither a rehash of the cache nor growth at
  // the deque's end moves an element.
  std::vector<const Settings*> settings;
  std::deque<Settings> overflow;
  records.reserve(static_cast<std::size_t>(count));
  settings.reserve(static_cast<std::size_t>(count));
  // One for the whole list: a single unit with lone surrogates makes every rebuilt unit use the
  // surrogate-keeping classes.
  const KeepingSurrogates read;
  for (Py_ssize_t i = 0; i < count; ++i) {
    std::string line = flag_line(PyList_GET_ITEM(flags.ptr(), i));
    records.push_back(read_unit(PyList_GET_ITEM(units.ptr(), i)));
    settings.push_back(&settings_for(std::move(line), overflow));
  }
  std::vector<char> changed(records.size(), 0);
  // The loop touches only C++ data. If the engine throws, the records are dropped and the caller's
  // units remain as they were.
  py::run_released([&] {
    for (std::size_t i = 0; i < records.size(); ++i)
      changed[i] = ph::project_data_record_in_place(records[i].record, *settings[i]) ? 1 : 0;
  });
  const DataModelClasses classes = classes_after(read);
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

}  // namespace pavix::nativeformat
