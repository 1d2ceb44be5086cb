// What every PO road does with a batch of units the mapper handed out: their placeholders
// are projected in place without the interpreter lock, then each unit's id and Data are built
// once. The whole-file import and the reader share it, so both give the same units and fail
// at the same unit.
#pragma once

#include <Python.h>

#include <exception>
#include <vector>

#include "pavix/py/gc_pause.hpp"
#include "pavix/py/pyref.hpp"
#include "po/unit_mapping.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/unit_placeholder_projector.hpp"

namespace pavix::nativeformat {

// Projects the units in file order (lock held on entry, released for the engine). When a unit
// cannot be projected, it and the units after it are dropped and its failure is returned, so
// the caller hands out the units before it first; nullptr when all were projected. A bad
// syntaxes argument of `projection` is thrown at once, as every road throws it at the first
// unit.
std::exception_ptr project_po_units(RecordProjection& projection, std::vector<po::PoUnit>& units);

// Calls `take(id, data)` for every unit in order with its id (str) and Data, each built once
// (borrowed references, valid during the call). The cycle collector is paused meanwhile: the
// objects of a batch all outlive it, and collections their allocation would start only walk
// them again and again.
template <class Take>
void build_po_units(const std::vector<po::PoUnit>& units, Take&& take) {
  const pavix::py::GcPause pause;
  DataModelClasses classes = load_data_classes();
  classes.trust_checked_utf8();  // the reader checks every line and literal as UTF-8
  for (const po::PoUnit& unit : units) {
    const IdentifiedData built = build_identified_data(classes, unit.id, unit.record);
    take(built.id.get(), built.data.get());
  }
}

}  // namespace pavix::nativeformat
