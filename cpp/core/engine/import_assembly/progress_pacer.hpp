// When a progress display that counts units should be told about them. Telling it about every
// unit costs more than reading many units; telling it only at the end shows nothing while a
// long import runs. The pacer gathers counts and says when a batch of them is due: once a
// time interval has passed since the last report. The clock is read only every few units.
#pragma once

#include <chrono>
#include <cstddef>

namespace pavix::import_assembly {

class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // `interval`: the least time between two reports; `clock_every`: units counted between two
  // readings of the clock (at least 1).
  explicit ProgressPacer(Clock::duration interval = std::chrono::milliseconds(100),
                         std::size_t clock_every = 32);

  // Counts `units` more. True when a report is due: units are pending and the interval has
  // passed since the pacer was made or last reported. Never fails.
  bool add(std::size_t units);

  // The units counted since the last report, which this call reports (resets them to 0).
  std::size_t take();

  std::size_t pending() const { return pending_; }

 private:
  Clock::duration interval_;
  std::size_t clock_every_;
  std::size_t since_clock_ = 0;  // units counted since the clock was last read
  std::size_t pending_ = 0;      // units not reported yet
  Clock::time_point last_report_;
};

}  // namespace pavix::import_assembly
