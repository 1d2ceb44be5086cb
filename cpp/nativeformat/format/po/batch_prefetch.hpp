// The batches of a catalogue read one ahead: while the caller turns a batch into interpreter
// objects, a worker thread reads the next one and projects its placeholders. Reading and
// projecting a batch cost about as much as building its objects, so the two halves overlap
// instead of taking turns. The worker is one thread for the whole catalogue, so the records
// it makes and drops stay with its own allocator caches. The first batch is read on the
// caller's thread and left for the caller to project (its projection is prepared with the
// interpreter lock, at the first unit), so a catalogue of one batch starts no thread at all.
//
// Results are those of reading the batches one after the other: the same units in the same
// order, the same read failure ending the same batch, the same projection failure. Only one
// thread uses the mapper and the projection at any time; the caller may touch them again
// once the object is destroyed (the destructor waits for a read under way).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "po/unit_mapping.hpp"
#include "unit/packed_batch_codes.hpp"

namespace pavix::po {

class PrefetchedPoBatches {
 public:
  // Projects one unit's record in place on the worker, its codes going to the unit the batch's
  // codes have open (see unit/packed_batch_codes.hpp); must run no interpreter code. Empty:
  // nothing to project.
  using Project = std::function<void(unit::UnitRecord&, unit::PackedBatchCodes&)>;

  struct Batch {
    PoBatch read;                         // as PoUnitMapper::read_po_entry gives it
    unit::PackedBatchCodes codes;         // the codes of the units projected on the worker
    bool projected = false;               // false: read on the caller's thread, not projected
    std::exception_ptr projection_error;  // the first projection failure; then `read` is unusable
  };

  PrefetchedPoBatches(PoUnitMapper& mapper, std::size_t batch_units, Project project);
  PrefetchedPoBatches(const PrefetchedPoBatches&) = delete;
  PrefetchedPoBatches& operator=(const PrefetchedPoBatches&) = delete;
  ~PrefetchedPoBatches();

  // The batch read ahead, waiting for it, or else one read now and not projected. Empty once
  // the catalogue has ended. Call without the interpreter lock: it may wait or read. Throws
  // std::system_error when the worker cannot be started.
  Batch next();

  // Starts reading and projecting the batch after the one next() gave last on the worker,
  // unless that one ended the catalogue (empty, exhausted or failed). The projection must be
  // ready to run by now. Throws std::system_error when the worker cannot be started.
  void read_ahead();

  // Hands back the units of a batch the caller is done with, for the mapper to read a later
  // batch into their array (see PoUnitMapper::recycle).
  void recycle(std::vector<PoUnit>&& units) { spare_ = std::move(units); }

 private:
  void work();
  Batch read_projected(std::vector<PoUnit> spare);

  PoUnitMapper& mapper_;
  std::size_t batch_units_;
  Project project_;
  std::vector<PoUnit> spare_;
  bool ended_ = false;
  bool pending_ = false;  // a batch was asked of the worker and not taken yet

  // Shared with the worker, under `mutex_`.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
  bool ready_ = false;
  bool stopping_ = false;
  std::vector<PoUnit> handed_spare_;
  Batch ahead_;
  std::thread worker_;  // last: started after everything it uses
};

}  // namespace pavix::po
