// The units of an HTML pass as the data model's records, taken from the pass a batch at a
// time without the interpreter lock.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "html/page_pass.hpp"
#include "unit/unit_record.hpp"

namespace pavix::html::binding {

// A finished unit, or the failure that ends the pass at this place (`error` set).
struct FinishedUnit {
  std::string id;
  unit::UnitRecord record;
  std::exception_ptr error;
};

// A unit as the pass gave it, before its record is made, or the failure that ends the pass
// at this place (`error` set).
struct ReadyUnit {
  NumberedUnit unit;
  std::exception_ptr error;
};

// The record of a unit as the data model holds it.
unit::UnitRecord unit_record(PageUnit&& unit);
FinishedUnit finished_unit(ReadyUnit&& ready);

// Up to `most` ready units of `pass` appended to `out` (as records, or as the pass gave them);
// a failure of the pass is appended in the place of the next unit.
void take_ready(PagePass& pass, std::size_t most, std::vector<FinishedUnit>& out);
void take_ready(PagePass& pass, std::size_t most, std::vector<ReadyUnit>& out);

}  // namespace pavix::html::binding
