// A document's unit map made from batches of native units (each an `id` beside its
// `record`), as collecting the projected pairs of a reader's stream makes it (collect_items):
// each batch is projected without the interpreter lock, each unit's Data built once, its
// inline codes rendered when the projection asks for tags, and it is merged into the map by
// the collection's rules (repeated ids, XLIFF identities). The whole-file imports of the
// sheet, JSON and HTML readers share it.
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>
#include <exception>
#include <vector>

#include "bindings/importers/unit_merge.hpp"
#include "bindings/parsers/extraction_options.hpp"
#include "bindings/parsers/unit_projection.hpp"
#include "pavix/py/progress_bar.hpp"
#include "pavix/py/signals.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/unit_batch.hpp"

namespace pavix::importers::bindings {

class UnitMapBuilder {
 public:
  // `options`: a ProjectionOptions; `native_syntax`: the reader's markup; `bar`: None or an
  // object with update(n), advanced by the units of each batch built.
  UnitMapBuilder(nb::handle options, nb::handle native_syntax, nb::handle bar);

  // How the Data of the units are built (their classes, the decoding of their texts).
  nativeformat::DataModelClasses& classes() { return classes_; }

  // Adds the units of `units` in order. A unit whose projection or rendering fails, or whose
  // merge fails, is raised after the units before it have been added.
  template <class Unit>
  void add(std::vector<Unit>& units) {
    add_projected(units, nativeformat::project_unit_batch(placeholders_, units));
  }

  // The same for units projected already (by project_unit_records with placeholders()),
  // `failure` being what that gave, their codes in `codes` when it packed them there, the
  // deferred values a worker made for them in `made`. A signal's handler (Ctrl-C) runs after
  // the batch.
  template <class Unit>
  void add_projected(const std::vector<Unit>& units, const std::exception_ptr& failure,
                     const unit::PackedBatchCodes* codes = nullptr,
                     const nativeformat::WorkerDeferred* made = nullptr) {
    std::size_t built = 0;
    try {
      nativeformat::build_unit_batch(
          classes_, units,
          [&](PyObject* id, PyObject* data) {
            put(id, data, identities_possible_ && may_carry_identity(units[built].record));
            ++built;
          },
          codes, made);
    } catch (...) {
      pavix::py::advance_progress_bar(bar_, built);
      throw;
    }
    pavix::py::advance_progress_bar(bar_, built);
    pavix::py::handle_signals();
    if (failure) std::rethrow_exception(failure);
  }

  nativeformat::RecordProjection& placeholders() { return placeholders_; }

  // For a reader whose units' extensions never hold a "unit_id" (it writes them all itself):
  // no unit is looked at for an XLIFF identity, so each costs one insert into the map.
  void without_identities() { identities_possible_ = false; }

  // The unit map (ids in order of first appearance).
  nb::object map() const { return units_; }

 private:
  // False when the record has no non-empty "unit_id" extension, so that its unit carries
  // no XLIFF identity (merge_identity) and needs no look-up by one.
  static bool may_carry_identity(const unit::UnitRecord& record);
  void put(PyObject* id, PyObject* data, bool identity);

  parsers::bindings::Projection projection_;
  nativeformat::RecordProjection placeholders_;
  nativeformat::DataModelClasses classes_ = nativeformat::load_data_classes();
  nb::object units_;
  IdentityIndex identities_;
  bool identities_possible_ = true;
  nb::handle bar_;
};

}  // namespace pavix::importers::bindings
