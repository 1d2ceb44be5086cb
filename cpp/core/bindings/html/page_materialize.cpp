#include "bindings/html/page_materialize.hpp"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "bindings/html/page_unit_stream.hpp"
#include "bindings/importers/batches_ahead.hpp"
#include "bindings/importers/unit_map_builder.hpp"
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
  std::string failed_unit;                // the id of that unit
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
    batch.projection_failure =
        nativeformat::project_unit_records(*projection, batch.units, &batch.failed_unit);
  batch.last = short_batch || batch.read_failure || batch.projection_failure;
  return batch;
}

}  // namespace

nb::object materialize_page(nb::object extractor, nb::handle options, nb::handle native_syntax,
                            nb::handle bar) {
  PageUnitStream page(std::move(extractor), nb::none());
  importers::bindings::UnitMapBuilder units(options, native_syntax, bar);
  nativeformat::RecordProjection& placeholders = units.placeholders();
  try {
    page.open();
    importers::bindings::add_batches_ahead<PageBatch>(
        units, page.reads_file(),
        [&](std::vector<FinishedUnit> spare, bool project) {
          return read_batch(page, std::move(spare),
                            project && placeholders.active() ? &placeholders : nullptr);
        },
        [&] { page.publish_languages_seen(); }, page.source_label());
  } catch (...) {
    page.close();
    throw;
  }
  page.close();
  return units.map();
}

}  // namespace pavix::html::binding
