// The shared unit batch steps (record_binding/unit_batch.hpp) for the units the PO mapper hands
// out. The whole-file import and the reader share them, so both give the same units and fail
// at the same unit.
#pragma once

#include <Python.h>

#include <exception>
#include <vector>

#include "po/unit_mapping.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/unit_batch.hpp"

namespace pavix::nativeformat {

// project_unit_batch for PO units.
inline std::exception_ptr project_po_units(RecordProjection& projection,
                                           std::vector<po::PoUnit>& units,
                                           unit::PackedBatchCodes* codes = nullptr) {
  return project_unit_batch(projection, units, nullptr, codes);
}

// build_unit_batch for PO units, whose texts the reader checked as UTF-8 line by line.
template <class Take>
void build_po_units(const std::vector<po::PoUnit>& units, Take&& take,
                    const unit::PackedBatchCodes* codes = nullptr) {
  DataModelClasses classes = load_data_classes();
  classes.trust_checked_utf8();
  build_unit_batch(classes, units, std::forward<Take>(take), codes);
}

}  // namespace pavix::nativeformat
