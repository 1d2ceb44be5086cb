/*
 * Projects the placeholders of a batch in file order without the interpreter lock, and cuts the
 * batch at the first failing unit so the units before it can still be handed out.
 */
#include "po_unit_batch.hpp"

#include <cstddef>

#include "pavix/py/release.hpp"

namespace pavix::nativeformat {

std::exception_ptr project_po_units(RecordProjection& projection, std::vector<po::PoUnit>& units) {
  if (!projection.active() || units.empty()) return nullptr;
  projection.prepare();
  std::exception_ptr failure;
  std::size_t projected = 0;
  pavix::py::run_released([&] {
    for (; projected < units.size(); ++projected) {
      try {
        projection.project_one(units[projected].record);
      } catch (...) {
        failure = std::current_exception();
        break;
      }
    }
  });
  // If unit 3 of 5 fails, `projected` stays at 3 and units 0 to 2 remain.
  if (failure) units.erase(units.begin() + static_cast<std::ptrdiff_t>(projected), units.end());
  return failure;
}

}  // namespace pavix::nativeformat
