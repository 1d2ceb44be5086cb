/*
 * Passes batches from the mapper through a single slot shared with a worker thread: read_ahead()
 * posts a request, work() fills the slot, next() empties it. The mutex guards the flags and the
 * slot, not the mapper, which next() reads directly only while no request is pending.
 */
#include "po/batch_prefetch.hpp"

#include <utility>

namespace pavix::po {

PrefetchedPoBatches::PrefetchedPoBatches(PoUnitMapper& mapper, std::size_t batch_units,
                                         Project project)
    : mapper_(mapper), batch_units_(batch_units), project_(std::move(project)) {}

PrefetchedPoBatches::~PrefetchedPoBatches() {
  if (!worker_.joinable()) return;
  {
    // Set under the mutex so that the worker cannot test its wait condition, miss the change and
    // then sleep through the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();  // after the read under way, if any
}

PrefetchedPoBatches::Batch PrefetchedPoBatches::read_projected(std::vector<PoUnit> spare) {
  Batch batch;
  batch.projected = true;
  try {
    mapper_.recycle(std::move(spare));
    batch.read = mapper_.read_po_entry(batch_units_);
  } catch (...) {
    // Nothing may escape the worker; memory running out fails the read as a read failure.
    batch.read.units.clear();
    batch.read.error = std::current_exception();
  }
  if (batch.read.error || !project_) return batch;
  try {
    for (PoUnit& unit : batch.read.units) {
      // Opened for each record, even one whose projection adds no codes.
      batch.codes.open_unit();
      project_(unit.record, batch.codes);
    }
  } catch (...) {
    batch.projection_error = std::current_exception();
  }
  return batch;
}

void PrefetchedPoBatches::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return requested_ || stopping_; });
    if (stopping_) return;
    requested_ = false;
    std::vector<PoUnit> spare = std::move(handed_spare_);
    // Unlocked during the read so that the destructor can set stopping_ meanwhile.
    lock.unlock();
    Batch batch = read_projected(std::move(spare));
    lock.lock();
    ahead_ = std::move(batch);
    ready_ = true;
    changed_.notify_all();
  }
}

PrefetchedPoBatches::Batch PrefetchedPoBatches::next() {
  Batch batch;
  if (pending_) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_; });
    ready_ = false;
    pending_ = false;
    batch = std::move(ahead_);
  } else if (!ended_) {
    mapper_.recycle(std::exchange(spare_, {}));
    batch.read = mapper_.read_po_entry(batch_units_);
  }
  // Sticky: an exhausted batch still delivers its units, and later calls return an empty one.
  ended_ = ended_ || batch.read.units.empty() || batch.read.exhausted || batch.read.error ||
           batch.projection_error;
  return batch;
}

void PrefetchedPoBatches::read_ahead() {
  if (ended_ || pending_) return;
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  {
    std::lock_guard lock(mutex_);
    handed_spare_ = std::exchange(spare_, {});
    requested_ = true;
  }
  // Set after the thread start, which may throw, so next() cannot wait for a request never posted.
  pending_ = true;
  changed_.notify_all();
}

}  // namespace pavix::po
