/*
 * Forwards an already batched count to the bar; callers rule out None first.
 */
#include "bindings/importers/progress_report.hpp"

#include "pavix/py/progress_bar.hpp"

namespace pavix::importers::bindings {

void ProgressReport::update(std::size_t units) {
  pavix::py::advance_progress_bar(bar_, units);
}

}  // namespace pavix::importers::bindings
