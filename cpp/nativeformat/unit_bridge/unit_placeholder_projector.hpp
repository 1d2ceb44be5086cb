// The placeholder step of the extraction projection, for many units with one setting: the
// options are built once per distinct gettext flag line instead of once per unit, a unit is
// read into its record and projected, and a unit with nothing to project is handed back
// itself instead of being rebuilt as an equal new one. Errors are those of the package's
// project_data, in the same order (the options, then the unit, then the engine). Both
// extensions call it in C++; it runs with the interpreter lock held except where it says.
#pragma once

#include <nanobind/nanobind.h>

#include <deque>
#include <string>
#include <unordered_map>

#include "placeholder/unit_operations.hpp"
#include "unit/unit_record.hpp"
#include "unit_bridge/placeholder_options.hpp"

namespace pavix::nativeformat {

class UnitPlaceholderProjector {
 public:
  // `syntaxes` as the placeholder functions take them (None, or an iterable of names or
  // PlaceholderSyntax members); read and checked here.
  UnitPlaceholderProjector(bool runtime_placeholders, bool inline_placeholders,
                           nanobind::handle syntaxes);

  // `data` with its placeholders projected: a new Data, or `data` itself when no text had
  // anything to project. `flags` is the unit's gettext flag line (a non-empty str) or None.
  nanobind::object project(nanobind::handle data, nanobind::handle flags);

  // A new Data equal to `data` as its record reads it (what project() gives for a unit whose
  // texts had something to project, for one that had nothing).
  nanobind::object rebuild(nanobind::handle data);

  // project() for every unit of `units` with the flags of the same position (two lists of
  // one length), the engine running once without the interpreter lock for the whole list.
  // The first failure raises and nothing is returned; which unit failed first is for the
  // caller to find out.
  nanobind::list project_many(nanobind::handle units, nanobind::handle flags);

  // Projects a record in place with the settings of its flag line (empty: none); returns
  // whether any text changed. Needs no interpreter lock once the settings of the line are
  // known: call settings_for() with the lock held first.
  using Settings = placeholder::ProjectionSettings;
  const Settings& settings_for(std::string line, std::deque<Settings>& overflow);

 private:
  bool runtime_;
  bool inline_;
  ConvertedOptions converted_;
  std::unordered_map<std::string, Settings> cache_;
};

}  // namespace pavix::nativeformat
