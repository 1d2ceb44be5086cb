/*
 * Batches unit counts: add() says when enough time has passed, and take() hands over the batch and
 * restarts the wait.
 */
#include "import_assembly/progress_pacer.hpp"

#include <algorithm>

namespace pavix::import_assembly {

ProgressPacer::ProgressPacer(Clock::duration interval, std::size_t clock_every)
    : interval_(interval),
      clock_every_(std::max<std::size_t>(clock_every, 1)),
      last_report_(Clock::now()) {}

bool ProgressPacer::add(std::size_t units) {
  pending_ += units;
  since_clock_ += units;
  if (pending_ == 0 || since_clock_ < clock_every_) return false;
  // Reset even when no report turns out to be due, so the next clock reading waits for
  // clock_every_ more units.
  since_clock_ = 0;
  return Clock::now() - last_report_ >= interval_;
}

std::size_t ProgressPacer::take() {
  const std::size_t units = pending_;
  pending_ = 0;
  since_clock_ = 0;
  last_report_ = Clock::now();
  return units;
}

}  // namespace pavix::import_assembly
