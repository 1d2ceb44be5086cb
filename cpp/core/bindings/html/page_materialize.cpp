#include "bindings/html/page_materialize.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/html/page_unit_stream.hpp"
#include "bindings/importers/batches_ahead.hpp"
#include "bindings/importers/unit_map_builder.hpp"
#include "pavix/common/ahead_worker.hpp"
#include "pavix/py/release.hpp"
#include "record_binding/unit_batch.hpp"

namespace nb = nanobind;

namespace pavix::html::binding {
namespace {

// Units taken from the pass before they are projected and built. The first batch, parsed and
// projected before the worker starts, is short, so building starts soon; later ones are sized
// by the bytes of their ids and texts: large enough that the worker's hand-over costs nothing
// per unit, small enough to keep the pending records few however long the units are.
constexpr std::size_t kFirstBatchUnits = 512;
constexpr std::size_t kBatchBytes = 128 * 1024;

struct PageBatch {
  std::vector<FinishedUnit> units;
  unit::PackedBatchCodes codes;           // the units' inline codes, packed as projected
  nativeformat::WorkerDeferred made;      // their deferred values, made by the worker
  std::exception_ptr projection_failure;  // the units stop before the one that failed
  std::string failed_unit;                // the id of that unit
  std::exception_ptr read_failure;        // after the units read before it
  bool last = false;
  std::optional<PageLanguages> languages;  // as the pass knew them after this batch
};

// The next units of a page as its pass gave them.
struct ParsedBatch {
  std::vector<ReadyUnit> units;
  std::exception_ptr read_failure;  // after the units read before it
  bool last = false;
  std::optional<PageLanguages> languages;  // as the pass knew them after this batch
};

// Without the lock for a page read from a file, with it otherwise.
ParsedBatch parse_batch(PageUnitStream& page, bool first) {
  ParsedBatch batch;
  const bool more = first ? page.fill(kFirstBatchUnits, SIZE_MAX, batch.units)
                          : page.fill(SIZE_MAX, kBatchBytes, batch.units);
  if (!batch.units.empty() && batch.units.back().error) {
    batch.read_failure = batch.units.back().error;
    batch.units.pop_back();
  }
  batch.last = !more || batch.read_failure;
  batch.languages = page.languages_seen();
  return batch;
}

// The batches of a page in order, as records, projected. A page read from a file is parsed a
// batch ahead on a thread of its own (one for the whole page), so that parsing the next batch,
// making and projecting the records of this one and building the one before it (on the caller's
// thread) run at the same time; the page is only ever used by one thread at a time, and the
// placeholders are projected by one thread at a time too (the threads that call next(), one after
// the other). The records of a built batch are freed on the caller's thread, between batches, where
// the least work waits.
class PipelinedPage {
 public:
  explicit PipelinedPage(PageUnitStream& page) : page_(page), ahead_(Parse{&page}) {}
  PipelinedPage(const PipelinedPage&) = delete;
  PipelinedPage& operator=(const PipelinedPage&) = delete;
  ~PipelinedPage() { wait(); }

  // The next batch into `spare`'s storage, projected when `projection` is given (prepared
  // already). With `projecting`, its units keep their codes apart for the projection to pack
  // (it projects them here, or on the caller's thread); otherwise in their records.
  PageBatch next(std::vector<FinishedUnit> spare, nativeformat::RecordProjection* projection,
                 bool projecting) {
    ParsedBatch parsed = ahead_.started() ? ahead_.take() : parse_batch(page_, !parsed_any_);
    parsed_any_ = true;
    if (!parsed.last && page_.reads_file()) ahead_.start(false);
    PageBatch batch;
    batch.units = std::move(emptied_);
    batch.units.reserve(parsed.units.size());
    for (ReadyUnit& unit : parsed.units) {
      batch.units.push_back(finished_unit(std::move(unit)));
      if (!projecting) keep_codes_in_record(batch.units.back());
    }
    batch.read_failure = parsed.read_failure;
    batch.last = parsed.last;
    batch.languages = std::move(parsed.languages);
    built_ = std::move(spare);
    if (projection) {
      batch.projection_failure = nativeformat::project_unit_records(
          *projection, batch.units, &batch.failed_unit, &batch.codes);
      if (batch.projection_failure) batch.last = true;
    }
    if (batch.languages) languages_ = batch.languages;
    return batch;
  }

  // The languages of the last batch handed out.
  const std::optional<PageLanguages>& languages() const { return languages_; }

  // Frees the records of the batch built last; on the caller's thread, between batches.
  void free_built() {
    built_.clear();
    emptied_ = std::move(built_);
    built_ = {};
  }

  // Lets the batch being parsed ahead end; called before the page is closed.
  void wait() { ahead_.wait(); }

 private:
  struct Parse {
    PageUnitStream* page;
    ParsedBatch operator()(bool first) const { return parse_batch(*page, first); }
  };

  PageUnitStream& page_;
  AheadWorker<ParsedBatch, bool, Parse> ahead_;
  std::vector<FinishedUnit> built_;    // records of the batch built last, to be freed
  std::vector<FinishedUnit> emptied_;  // storage freed by the caller's thread, for reuse
  std::optional<PageLanguages> languages_;
  bool parsed_any_ = false;  // whether the first batch was parsed
};

}  // namespace

nb::object materialize_page(nb::object extractor, nb::handle options, nb::handle native_syntax,
                            nb::handle bar) {
  PageUnitStream page(std::move(extractor), nb::none());
  importers::bindings::UnitMapBuilder units(options, native_syntax, bar);
  nativeformat::RecordProjection& placeholders = units.placeholders();
  std::optional<PipelinedPage> batches;
  const auto stop = [&] {
    if (batches) py::run_released([&] { batches->wait(); });
    page.close();
  };
  try {
    page.open();
    batches.emplace(page);
    importers::bindings::add_batches_ahead<PageBatch>(
        units, page.reads_file(),
        [&](std::vector<FinishedUnit> spare, bool project) {
          return batches->next(std::move(spare),
                               project && placeholders.active() ? &placeholders : nullptr,
                               placeholders.active());
        },
        [&] {
          py::run_released([&] { batches->free_built(); });
          page.publish_languages(batches->languages());
        },
        page.source_label());
  } catch (...) {
    stop();
    throw;
  }
  stop();
  page.report_unoffered();
  return units.map();
}

}  // namespace pavix::html::binding
