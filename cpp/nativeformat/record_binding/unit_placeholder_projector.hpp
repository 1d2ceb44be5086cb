// The placeholder step of the extraction projection, for many units with one setting: the
// options are built once per distinct gettext flag line instead of once per unit, a unit is
// read into its record and projected, and a unit with nothing to project is handed back
// itself instead of being rebuilt as an equal new one. Errors are those of the package's
// project_data, in the same order (the options, then the unit, then the engine). Both
// extensions call it in C++; it runs with the interpreter lock held except where it says.
#pragma once

#include <nanobind/nanobind.h>

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "placeholder/unit_operations.hpp"
#include "record_binding/placeholder_options.hpp"
#include "unit/packed_batch_codes.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

using unit::UnitRecord;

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

  // Projects a record in place with the settings of its "flags" extension (its gettext flag
  // line; empty or absent: none), as project() projects the Data built from it; returns
  // whether any text changed. Runs no interpreter code, so it may run without the lock, but
  // never on two threads at once. The engine's errors propagate.
  bool project_record(UnitRecord& record);
  // The same, the record's codes then moved into the unit `codes` has open, packed
  // (placeholder::project_data_record_packed).
  bool project_record(UnitRecord& record, unit::PackedBatchCodes& codes);
  // The same for a record whose source's codes and parts are viewed where their reader keeps
  // them (placeholder::project_viewed_source_packed).
  bool project_record(UnitRecord& record, std::span<const placeholder::CodeAsRead> codes_read,
                      std::span<const placeholder::PartAsRead> parts_read,
                      unit::PackedBatchCodes& codes);

  using Settings = placeholder::ProjectionSettings;

  // For a reader whose units never carry a "flags" extension (it writes them all itself):
  // every record is projected with the settings of no flag line, its extensions not looked at.
  void without_flag_lines() { flag_lines_possible_ = false; }

 private:
  // `project(settings)` with the settings of the record's flag line (see project_record).
  template <class Project>
  bool with_record_settings(const UnitRecord& record, Project project);
  // Settings of one flag line, built the first time that line is met; kept in `overflow`
  // (which the caller holds for as long as it uses them) once the cache is full.
  const Settings& settings_for(std::string line, std::deque<Settings>& overflow);

  bool runtime_;
  bool inline_;
  bool flag_lines_possible_ = true;
  ConvertedOptions converted_;
  std::unordered_map<std::string, Settings> cache_;  // its entries stay where they are
  std::string last_line_;                            // the flag line met last in the cache
  const Settings* last_settings_ = nullptr;          // and its settings
  std::optional<Settings> without_flags_;            // the settings of no flag line, once made
};

// The placeholder step as the record of a projection call asks for it: a ProjectionOptions of
// pavix._reading.projection (TypeError naming it for anything else). The projector is made
// when the first unit is projected, so that a bad syntaxes argument fails there, as it does
// on every other road.
class RecordProjection {
 public:
  // None: nothing to project.
  explicit RecordProjection(nanobind::handle options);

  bool active() const { return runtime_ || inline_; }
  // Whether the record asks for inline codes rendered as markup (False for None).
  bool include_tags() const { return include_tags_; }
  bool same_options(nanobind::handle options) const { return options.is(options_); }

  // With the lock held, before the first record is projected.
  void prepare();
  // UnitPlaceholderProjector::without_flag_lines for the records projected from now on.
  void without_flag_lines() { flag_lines_possible_ = false; }

  // Projects every record in place without the interpreter lock (call prepare() first).
  template <class Records, class RecordOf>
  void project(Records& records, RecordOf record_of);
  // The same, each record's codes then packed into `codes` (emptied first) in record order.
  template <class Records, class RecordOf>
  void project(Records& records, RecordOf record_of, unit::PackedBatchCodes& codes);

  // Projects one record in place (call prepare() first). Runs no interpreter code: a caller
  // that projects many records one by one releases the lock around all of them.
  bool project_one(UnitRecord& record) { return projector_->project_record(record); }
  // The same, the record's codes then moved into the unit `codes` has open, packed.
  bool project_one(UnitRecord& record, unit::PackedBatchCodes& codes) {
    return projector_->project_record(record, codes);
  }
  // The same for a record whose source's codes its reader keeps apart, viewed here.
  bool project_one(UnitRecord& record, std::span<const placeholder::CodeAsRead> codes_read,
                   std::span<const placeholder::PartAsRead> parts_read,
                   unit::PackedBatchCodes& codes) {
    return projector_->project_record(record, codes_read, parts_read, codes);
  }

 private:
  nanobind::object options_;
  bool include_tags_ = false;
  bool runtime_ = false;
  bool inline_ = false;
  bool flag_lines_possible_ = true;
  nanobind::object syntaxes_;
  std::optional<UnitPlaceholderProjector> projector_;
  void project_released(const std::function<void()>& work);
};

template <class Records, class RecordOf>
void RecordProjection::project(Records& records, RecordOf record_of) {
  if (!active() || records.empty()) return;
  project_released([&] {
    for (auto& item : records) projector_->project_record(record_of(item));
  });
}

template <class Records, class RecordOf>
void RecordProjection::project(Records& records, RecordOf record_of,
                               unit::PackedBatchCodes& codes) {
  codes.clear();
  if (!active() || records.empty()) return;
  project_released([&] {
    for (auto& item : records) {
      codes.open_unit();
      projector_->project_record(record_of(item), codes);
    }
  });
}

}  // namespace pavix::nativeformat
