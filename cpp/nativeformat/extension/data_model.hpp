// The data-model classes of the core package as one batch or module call sees them. A
// DataModelClasses is made per call and dropped after it: it takes the two modules from the
// interpreter's module table (importing them when they are not there yet, so a module that
// cannot be imported fails every call), and looks each class and enumeration member up by
// name on its first use in that call, keeping it for the rest of it. So a class that a test
// or a program replaces, or a module reloaded, is obeyed by the next call, a batch pays each
// lookup once, and a call that builds only text parts pays for those only.
#pragma once

#include <Python.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "pavix/py/pyref.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::nativeformat {

// The binding code works on the native unit records throughout.
using namespace ::pavix::unit;

enum class ModelClass : std::uint8_t {
  adjacent_context,
  base_structure,
  code_part,
  comment,
  data,
  meta,
  origin,
  plural,
  plural_category,
  tags,
  target_data,
  target_tags,
  text_part,
  translation_status,
  tie_data,  // pavix.data.tag_types
  tie_type,  // pavix.data.tag_types
  count,
};

// Every accessor returns a borrowed reference owned by this object, or throws
// nanobind::python_error with the import's, the lookup's or the enumeration's exception.
class DataModelClasses {
 public:
  // Takes pavix.data.structure and pavix.data.tag_types; throws the import's exception.
  DataModelClasses();

  PyObject* get(ModelClass cls) const;

  // The TranslationStatus member of `status`; absence is UNKNOWN.
  PyObject* status(const std::optional<NativeStatus>& status) const;

  // TieType(name of kind) and PluralCategory(name of category), called once per value.
  PyObject* tie_type(TagKind kind) const;
  PyObject* plural_category(NativePluralCategory category) const;

  // A new reference to a `str` of `text` for use as a dict key (locales, extension and
  // attribute keys). Short keys repeat across the units of a batch, so each is made once per
  // call and shared, as a JSON reader shares the member names it has seen.
  PyObject* key(const std::string& text) const;

 private:
  py::Ref structure_, tag_types_;
  mutable std::array<py::Ref, static_cast<std::size_t>(ModelClass::count)> classes_;
  mutable std::array<py::Ref, kStatusCount + 1> statuses_;
  mutable std::array<py::Ref, kTagKindCount> tie_types_;
  mutable std::array<py::Ref, kPluralCategoryCount> plural_categories_;
  mutable std::unordered_map<std::string, py::Ref> keys_;
};

// The name the placeholder bindings use.
using DataModel = DataModelClasses;

// A fresh view of the data model for one call.
inline DataModelClasses load_data_classes() { return DataModelClasses(); }

}  // namespace pavix::nativeformat
