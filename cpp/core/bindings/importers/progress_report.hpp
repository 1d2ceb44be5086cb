// Telling a progress bar (any object with update(n), such as a tqdm bar) how many units were
// collected, a batch at a time, so a long import shows progress without a call per unit.
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>

#include "import_assembly/progress_pacer.hpp"
#include "pavix/py/signals.hpp"

namespace pavix::importers::bindings {

namespace nb = nanobind;

class ProgressReport {
 public:
  // `bar` is None (nothing is reported) or an object with update(n).
  explicit ProgressReport(nb::handle bar) : bar_(nb::borrow(bar)) {}

  // Counts `units`; calls bar.update when the pacer says a report is due, and then runs the
  // handlers of signals that arrived (Ctrl-C), with or without a bar.
  void add(std::size_t units) {
    if (!pacer_.add(units)) return;
    const std::size_t due = pacer_.take();
    if (!bar_.is_none()) update(due);
    pavix::py::handle_signals();
  }

  // Reports every unit still pending, so the bar ends on the exact count; called at the end
  // of a collection, also when it fails (a failure of update then replaces nothing: the
  // caller calls it only when no error is in flight, or keeps its own).
  void flush() {
    if (bar_.is_none() || pacer_.pending() == 0) return;
    update(pacer_.take());
  }

 private:
  void update(std::size_t units);

  nb::object bar_;
  pavix::import_assembly::ProgressPacer pacer_;
};

}  // namespace pavix::importers::bindings
