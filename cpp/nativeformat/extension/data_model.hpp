// The data-model classes of the core package, looked up by name once per batch or module
// call and never kept between calls: a test or a program that replaces a class or reloads
// its module is seen by the next call. Native code builds records by calling these classes
// with positional arguments in the declared order of their fields.
#pragma once

#include <Python.h>

#include <array>

#include "pavix/py/pyref.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::nativeformat {

// The binding code works on the native unit records throughout.
using namespace ::pavix::unit;

// Owned references to the classes and enumeration members one load returned. Enumeration
// members called by value (TieType, PluralCategory) are looked up on first use and kept for
// the rest of the load's life, so a batch asks each value once.
struct DataModelClasses {
  py::Ref adjacent_context, base_structure, code_part, comment, data, meta, origin, plural,
      plural_category, tags, target_data, target_tags, text_part, translation_status;
  py::Ref tie_data, tie_type;
  // TranslationStatus members indexed by NativeStatus; the last one is UNKNOWN.
  std::array<py::Ref, kStatusCount + 1> statuses;

  mutable std::array<py::Ref, kTagKindCount> tie_types;
  mutable std::array<py::Ref, kPluralCategoryCount> plural_categories;
};

// The name the placeholder bindings use.
using DataModel = DataModelClasses;

// Imports pavix.data.structure and pavix.data.tag_types and looks up every class and
// member. Throws nanobind::python_error with the import's or lookup's exception.
DataModelClasses load_data_classes();

// TieType(name of kind), borrowed from the load's cache; throws nanobind::python_error when
// the enumeration refuses the name.
PyObject* tie_type_member(const DataModelClasses& classes, TagKind kind);

// PluralCategory(name of category), borrowed; throws like tie_type_member.
PyObject* plural_category_member(const DataModelClasses& classes, NativePluralCategory category);

}  // namespace pavix::nativeformat
