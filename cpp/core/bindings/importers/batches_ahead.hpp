// A whole-file import that reads its units in batches: each batch after the first is read and
// projected on a worker thread while the caller builds and merges the one before it (the
// HTML import; the sheet and JSON imports read and project on two). A worker is one thread
// for the whole import (pavix/common/ahead_worker.hpp). The first batch is projected on the
// caller's thread, where its projection is prepared, so an input of one batch starts no thread.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

#include "bindings/importers/unit_map_builder.hpp"
#include "pavix/common/ahead_worker.hpp"
#include "pavix/py/exception_note.hpp"
#include "pavix/py/release.hpp"
#include "record_binding/deferred_bytes.hpp"
#include "record_binding/unit_batch.hpp"

namespace pavix::importers::bindings {

// The deferred values a worker made for the units of `batch` (make_worker_deferred), if any.
template <class Batch>
const nativeformat::WorkerDeferred* made_for(const Batch& batch) {
  if constexpr (requires { batch.made; })
    return &batch.made;
  else
    return nullptr;
}

// `read(spare, project)` gives the next Batch (`units`, `codes` where the projection packs
// their codes, `projection_failure`, `read_failure`, `last`, optionally `made`, the deferred
// values a worker makes for the units it reads, and optionally `failed_unit`, the id
// of the unit whose projection failed, which the failure is then raised with, noted beside
// `source`, the file read, when that is given) in `spare`'s storage, its units projected with
// units.placeholders() when `project`; it runs without the interpreter lock when `ahead`, with it
// otherwise (then no worker is started and every batch is read on the caller's thread). `between()`
// runs with the lock before each batch is added. A failure is raised after the units before it; the
// worker has stopped however the call ends.
template <class Batch, class Read, class Between>
void add_batches_ahead(UnitMapBuilder& units, bool ahead, Read&& read, Between&& between,
                       std::string_view source = {}) {
  using Units = decltype(Batch::units);
  constexpr bool names_unit = requires(Batch batch) {
    batch.failed_unit;
  };

  nativeformat::RecordProjection& placeholders = units.placeholders();
  const auto project_here = [&](Batch& batch) {
    if constexpr (names_unit) {
      batch.projection_failure = nativeformat::project_unit_batch(placeholders, batch.units,
                                                                  &batch.failed_unit, &batch.codes);
    } else {
      batch.projection_failure =
          nativeformat::project_unit_batch(placeholders, batch.units, nullptr, &batch.codes);
    }
    if (batch.projection_failure) batch.last = true;
  };
  // The units before a failed one are added first; the failure is then raised naming it.
  const auto add = [&](Batch& batch) {
    if constexpr (names_unit) {
      units.add_projected(batch.units, nullptr, &batch.codes, made_for(batch));
      if (!batch.projection_failure) return;
      try {
        std::rethrow_exception(batch.projection_failure);
      } catch (...) {
        py::rethrow_with_note(py::unit_location_note(source, batch.failed_unit));
      }
    } else {
      units.add_projected(batch.units, batch.projection_failure, &batch.codes, made_for(batch));
    }
  };
  // A Batch with `made` has its units' deferred values made on the worker too.
  constexpr bool makes_deferred = requires(Batch batch) {
    batch.made;
  };
  const nativeformat::TextDecoding decoding = units.classes().decoding();
  if constexpr (makes_deferred) nativeformat::ready_deferred_bytes();
  const auto read_projected = [&read, decoding](Units spare) {
    Batch batch = read(std::move(spare), true);
    if constexpr (makes_deferred)
      nativeformat::make_worker_deferred(decoding, batch.units, &batch.codes, batch.made);
    return batch;
  };
  AheadWorker<Batch, Units, decltype(read_projected)> next(read_projected);
  try {
    Batch current =
        ahead ? py::run_released([&] { return read(Units{}, false); }) : read(Units{}, false);
    project_here(current);
    Units spare;
    for (;;) {
      between();
      if (!current.last && ahead) next.start(std::move(spare));
      add(current);
      if (current.read_failure) std::rethrow_exception(current.read_failure);
      if (current.last) break;
      spare = std::move(current.units);
      if (ahead) {
        current = py::run_released([&] { return next.take(); });
      } else {
        current = read(std::move(spare), false);
        project_here(current);
      }
    }
  } catch (...) {
    py::run_released([&] { next.wait(); });
    throw;
  }
}

// The same in two stages on two workers, for a reader whose reading and projecting each cost
// about what building costs: while the caller builds batch k, one worker projects batch k + 1
// (with units.placeholders()) and makes its units' deferred values (make_worker_deferred, the
// Batch's `made`), and the other reads batch k + 2. `read(spare, first)` gives the next Batch
// (`units`, `codes`, `made`, `read_failure`, `last`) unprojected in `spare`'s storage without
// the interpreter lock, the short first batch when `first`. The first batch is read and
// projected before the workers start. A failure is raised after the units before it; both
// workers have stopped however the call ends.
template <class Batch, class Read>
void add_batches_pipelined(UnitMapBuilder& units, Read&& read) {
  using Units = decltype(Batch::units);
  nativeformat::RecordProjection& placeholders = units.placeholders();
  const nativeformat::TextDecoding decoding = units.classes().decoding();
  nativeformat::ready_deferred_bytes();
  const auto read_job = [&read](Units spare) { return read(std::move(spare), false); };
  const auto finish_job = [&](Batch batch) {
    if (placeholders.active()) {
      batch.projection_failure =
          nativeformat::project_unit_records(placeholders, batch.units, nullptr, &batch.codes);
      if (batch.projection_failure) batch.last = true;
    }
    nativeformat::make_worker_deferred(decoding, batch.units, &batch.codes, batch.made);
    return batch;
  };
  AheadWorker<Batch, Units, decltype(read_job)> reader(read_job);
  AheadWorker<Batch, Batch, decltype(finish_job)> finisher(finish_job);
  const auto stop = [&] {
    py::run_released([&] {
      reader.wait();
      finisher.wait();
    });
  };
  try {
    Batch current = py::run_released([&] { return read(Units{}, true); });
    // Projected here, where the projection is prepared with the lock.
    current.projection_failure =
        nativeformat::project_unit_batch(placeholders, current.units, nullptr, &current.codes);
    if (current.projection_failure) current.last = true;
    if (!current.last) reader.start(Units{});
    Units spare;
    for (;;) {
      if (reader.started()) {
        Batch next = py::run_released([&] { return reader.take(); });
        const bool more = !next.last;
        finisher.start(std::move(next));
        if (more) reader.start(std::exchange(spare, Units{}));
      }
      units.add_projected(current.units, current.projection_failure, &current.codes,
                          made_for(current));
      if (current.read_failure) std::rethrow_exception(current.read_failure);
      if (current.last) break;
      spare = std::move(current.units);
      current = py::run_released([&] { return finisher.take(); });
    }
  } catch (...) {
    stop();
    throw;
  }
  // A batch read past one whose projection failed is dropped.
  stop();
}

}  // namespace pavix::importers::bindings
