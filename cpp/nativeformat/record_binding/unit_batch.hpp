// What every native road does with a batch of units a reader made (each an `id` beside its
// `record`): their placeholders are projected in place without the interpreter lock, then
// each unit's id and Data are built once. The PO, sheet and JSON readers share it, so their
// whole-file imports and their streams give the same units and fail at the same unit.
#pragma once

#include <Python.h>

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "pavix/py/release.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/unit_placeholder_projector.hpp"

namespace pavix::nativeformat {

// How project_unit_records projects one unit into the unit `codes` has open: its record. A
// reader whose units keep their codes apart from the record overloads it for its unit kind
// (found beside that kind).
template <class Unit>
void project_unit_into(RecordProjection& projection, Unit& item, unit::PackedBatchCodes& codes) {
  projection.project_one(item.record, codes);
}

// Projects the units in order, running no interpreter code (so on any thread, the lock not
// held; prepare() the projection first, and never project on two threads at once). When a
// unit cannot be projected, it and the units after it are dropped and its failure is
// returned, its id in `failed_id` when given; nullptr when all were projected. With `codes`
// (emptied first), each unit's codes are packed there as it is projected, in unit order,
// and its record keeps none (build_unit_batch with the same `codes` builds them).
template <class Unit>
std::exception_ptr project_unit_records(RecordProjection& projection, std::vector<Unit>& units,
                                        std::string* failed_id = nullptr,
                                        unit::PackedBatchCodes* codes = nullptr) {
  std::size_t projected = 0;
  std::exception_ptr failure;
  if (codes) codes->clear();
  for (; projected < units.size(); ++projected) {
    try {
      if (codes) {
        codes->open_unit();
        project_unit_into(projection, units[projected], *codes);
      } else {
        projection.project_one(units[projected].record);
      }
    } catch (...) {
      failure = std::current_exception();
      break;
    }
  }
  if (failure) {
    if (failed_id) *failed_id = units[projected].id;
    units.erase(units.begin() + static_cast<std::ptrdiff_t>(projected), units.end());
  }
  return failure;
}

// The same with the lock held on entry (released for the engine), so that the caller hands
// out the units before a failing one first. A bad syntaxes argument of `projection` is
// thrown at once, as every road throws it at the first unit.
template <class Unit>
std::exception_ptr project_unit_batch(RecordProjection& projection, std::vector<Unit>& units,
                                      std::string* failed_id = nullptr,
                                      unit::PackedBatchCodes* codes = nullptr) {
  if (codes) codes->clear();
  if (!projection.active() || units.empty()) return nullptr;
  projection.prepare();
  return pavix::py::run_released(
      [&] { return project_unit_records(projection, units, failed_id, codes); });
}

// Makes the deferred values of `units` into `made` (emptied first) on the worker that read
// them, without the interpreter lock, their codes those project_unit_records packed in
// `codes` (when given), decoded later as `decoding` says.
template <class Unit>
void make_worker_deferred(TextDecoding decoding, const std::vector<Unit>& units,
                          const unit::PackedBatchCodes* codes, WorkerDeferred& made) {
  made.clear();
  try {
    for (std::size_t position = 0; position < units.size(); ++position)
      made.add(decoding, units[position].record, codes ? codes->tags(position) : std::nullopt);
  } catch (const std::bad_alloc&) {
    made.clear();  // the record builder makes them, and meets the shortage itself
  }
}

// Calls `take(id, data)` for every unit in order with its id (str) and Data, each built once
// (borrowed references, valid during the call), through `classes`. The cycle collector is
// paused meanwhile: the objects of a batch all outlive it, and collections their allocation
// would start only walk them again and again.
// With `codes`, the units' codes are those project_unit_records packed there; with `made`,
// the deferred values make_worker_deferred made for them.
template <class Unit, class Take>
void build_unit_batch(const DataModelClasses& classes, const std::vector<Unit>& units, Take&& take,
                      const unit::PackedBatchCodes* codes = nullptr,
                      const WorkerDeferred* made = nullptr) {
  for (std::size_t position = 0; position < units.size(); ++position) {
    const Unit& unit = units[position];
    const IdentifiedData built = build_identified_data(classes, unit.id, unit.record,
                                                       PackedUnitCodes(codes, position, made));
    take(built.id.get(), built.data.get());
  }
}

}  // namespace pavix::nativeformat
