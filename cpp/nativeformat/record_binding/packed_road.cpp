/*
 * Binds test hooks on the given module: one switches the packed projection road, two read
 * counters.
 */
#include "record_binding/packed_road.hpp"

#include "placeholder/unit_operations.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {

void define_packed_road(nb::module_& module) {
  namespace ph = placeholder;
  module.def(
      "_packed_road",
      [](bool records) {
        // take_packed_road gives the road in force before the call, so a caller can pass the
        // result back to restore it.
        return ph::take_packed_road(records ? ph::PackedRoad::records : ph::PackedRoad::straight) ==
               ph::PackedRoad::records;
      },
      nb::arg("records"));
  module.def("_units_projected_straight", &ph::units_projected_straight);
  module.def("_texts_looked_through_from_marks", &ph::texts_looked_through_from_marks);
}

}  // namespace pavix::nativeformat
