// The switch between the two roads of packed projection (placeholder/unit_operations.hpp),
// for the tests that hold the straight road against the record road. Each extension carries
// its own copy of the placeholder engine, so each defines these on one of its modules:
//   _packed_road(records: bool) -> bool: every later import projects units without codes
//       through their records (True) or straight into packed form (False, the default);
//       gives whether the record road was taken before.
//   _units_projected_straight() -> int: the units that took the straight road so far.
//   _texts_looked_through_from_marks() -> int: the texts of those whose look for placeholders
//       started where their reader's opener mark said (unit::OpenerMark).
#pragma once

#include <nanobind/nanobind.h>

namespace pavix::nativeformat {

void define_packed_road(nanobind::module_& module);

}  // namespace pavix::nativeformat
