// A whole-file import that reads its units in batches: each batch after the first is read and
// projected on a worker thread while the caller builds and merges the one before it (the
// sheet and HTML imports). The first batch is projected on the caller's thread, where its
// projection is prepared, so an input of one batch starts no thread.
#pragma once

#include <exception>
#include <future>
#include <utility>

#include "bindings/importers/unit_map_builder.hpp"
#include "pavix/py/release.hpp"
#include "record_binding/unit_batch.hpp"

namespace pavix::importers::bindings {

// `read(spare, project)` gives the next Batch (`units`, `projection_failure`, `read_failure`,
// `last`) in `spare`'s storage, its units projected with units.placeholders() when `project`;
// it runs without the interpreter lock when `ahead`, with it otherwise (then no worker is
// started and every batch is read on the caller's thread). `between()` runs with the lock
// before each batch is added. A failure is raised after the units before it; the worker has
// stopped however the call ends.
template <class Batch, class Read, class Between>
void add_batches_ahead(UnitMapBuilder& units, bool ahead, Read&& read, Between&& between) {
  using Units = decltype(Batch::units);
  nativeformat::RecordProjection& placeholders = units.placeholders();
  const auto project_here = [&](Batch& batch) {
    batch.projection_failure = nativeformat::project_unit_batch(placeholders, batch.units);
    if (batch.projection_failure) batch.last = true;
  };
  std::future<Batch> next;
  try {
    Batch current =
        ahead ? py::run_released([&] { return read(Units{}, false); }) : read(Units{}, false);
    project_here(current);
    Units spare;
    for (;;) {
      between();
      if (!current.last && ahead) {
        next = std::async(std::launch::async, [&read, batch = std::move(spare)]() mutable {
          return read(std::move(batch), true);
        });
      }
      units.add_projected(current.units, current.projection_failure);
      if (current.read_failure) std::rethrow_exception(current.read_failure);
      if (current.last) break;
      spare = std::move(current.units);
      if (ahead) {
        current = py::run_released([&] { return next.get(); });
      } else {
        current = read(std::move(spare), false);
        project_here(current);
      }
    }
  } catch (...) {
    if (next.valid()) py::run_released([&] { next.wait(); });
    throw;
  }
}

}  // namespace pavix::importers::bindings
