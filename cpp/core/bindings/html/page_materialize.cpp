#include "bindings/html/page_materialize.hpp"

#include <exception>
#include <future>
#include <utility>
#include <vector>

#include "bindings/html/page_unit_stream.hpp"
#include "bindings/importers/unit_map_builder.hpp"
#include "pavix/py/release.hpp"
#include "record_binding/unit_batch.hpp"

namespace nb = nanobind;

namespace pavix::html::binding {
namespace {

// Units taken from the pass before they are projected and built: large enough that the
// worker's hand-over costs nothing per unit, small enough to keep the pending records few.
constexpr std::size_t kBatchUnits = 2048;

struct PageBatch {
  std::vector<FinishedUnit> units;
  std::exception_ptr projection_failure;  // the units stop before the one that failed
  std::exception_ptr read_failure;        // after the units read before it
  bool last = false;
};

// The next batch of `page` into `spare`'s storage, projected when `projection` is given
// (prepared already). Without the lock for a page read from a file, with it otherwise.
PageBatch read_batch(PageUnitStream& page, std::vector<FinishedUnit> spare,
                     nativeformat::RecordProjection* projection) {
  PageBatch batch;
  batch.units = std::move(spare);
  batch.units.clear();
  page.fill(kBatchUnits, batch.units);
  if (!batch.units.empty() && batch.units.back().error) {
    batch.read_failure = batch.units.back().error;
    batch.units.pop_back();
  }
  // A short batch is the page's end: fill() stops early only there or at a failure.
  const bool short_batch = batch.units.size() < kBatchUnits;
  if (projection)
    batch.projection_failure = nativeformat::project_unit_records(*projection, batch.units);
  batch.last = short_batch || batch.read_failure || batch.projection_failure;
  return batch;
}

}  // namespace

nb::object materialize_page(nb::object extractor, nb::handle options, nb::handle native_syntax,
                            nb::handle bar) {
  PageUnitStream page(std::move(extractor), nb::none());
  importers::bindings::UnitMapBuilder units(options, native_syntax, bar);
  nativeformat::RecordProjection& placeholders = units.placeholders();
  std::future<PageBatch> ahead;
  try {
    page.open();
    const bool released = page.reads_file();
    auto first = [&] { return read_batch(page, {}, nullptr); };
    PageBatch current = released ? py::run_released(first) : first();
    // The first batch is projected here, where its projection is prepared.
    current.projection_failure = nativeformat::project_unit_batch(placeholders, current.units);
    if (current.projection_failure) current.last = true;
    nativeformat::RecordProjection* ahead_projection =
        placeholders.active() ? &placeholders : nullptr;
    std::vector<FinishedUnit> spare;
    for (;;) {
      page.publish_languages_seen();
      if (!current.last && released) {
        ahead = std::async(std::launch::async, read_batch, std::ref(page), std::move(spare),
                           ahead_projection);
      }
      units.add_projected(current.units, current.projection_failure);
      if (current.read_failure) std::rethrow_exception(current.read_failure);
      if (current.last) break;
      spare = std::move(current.units);
      if (released) {
        current = py::run_released([&] { return ahead.get(); });
      } else {
        current = read_batch(page, std::move(spare), nullptr);
        current.projection_failure = nativeformat::project_unit_batch(placeholders, current.units);
        if (current.projection_failure) current.last = true;
      }
    }
  } catch (...) {
    if (ahead.valid()) py::run_released([&] { ahead.wait(); });
    page.close();
    throw;
  }
  page.close();
  return units.map();
}

}  // namespace pavix::html::binding
