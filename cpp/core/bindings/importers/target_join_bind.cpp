// Joining separate target catalogues into one multi-target document: each unit of a target
// catalogue becomes the TargetData of its locale in the unit with the same id.
#include <nanobind/nanobind.h>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"

namespace nb = nanobind;

namespace pavix::importers::bindings {
namespace {

using pavix::py::checked;

const ::pavix::py::ModuleAttribute& kData = ::pavix::py::model_class(::pavix::py::ModelClass::data);
const ::pavix::py::ModuleAttribute& kTargetData =
    ::pavix::py::model_class(::pavix::py::ModelClass::target_data);

nb::object get(nb::handle object, const char* name) {
  return checked(PyObject_GetAttrString(object.ptr(), name));
}

// The unit's legacy target as a TargetData: text, status, plural and meta (the unit's own
// records), new copies of its comments and extensions, and no inline content.
nb::object target_from_unit(nb::handle unit) {
  static const pavix::py::KeywordNames kNames{"text", "status",   "plural",
                                              "meta", "comments", "extensions"};
  const nb::object comments = checked(PySequence_List(get(unit, "comments").ptr()));
  const nb::object own_extensions = get(unit, "extensions");
  pavix::py::expect_dict(own_extensions);
  const nb::object extensions = checked(PyDict_Copy(own_extensions.ptr()));
  return checked(pavix::py::call_by_keywords(
      pavix::py::current_value(kTargetData).ptr(), kNames,
      {get(unit, "target").ptr(), get(unit, "status").ptr(), get(unit, "plural").ptr(),
       get(unit, "meta").ptr(), comments.ptr(), extensions.ptr()}));
}

// For each (id, unit) of `translated`, in order: the unit of `units` with that id (a new unit
// with only the incoming source, at the end, when there is none) gets the incoming unit's
// target as its `targets[locale]`, replacing an entry already there.
void add_targets(nb::handle units, nb::handle translated, nb::handle locale) {
  static const pavix::py::KeywordNames kSource{"source"};
  pavix::py::expect_dict(units);
  const nb::tuple pairs = pavix::py::dict_items_snapshot(translated);
  const nb::object data_class = pavix::py::current_value(kData);
  for (nb::handle pair : pairs) {
    const nb::handle unit_id = PyTuple_GET_ITEM(pair.ptr(), 0);
    const nb::handle incoming = PyTuple_GET_ITEM(pair.ptr(), 1);
    nb::object unit = pavix::py::dict_lookup(units, unit_id);
    if (!unit.is_valid()) {
      unit = checked(
          pavix::py::call_by_keywords(data_class.ptr(), kSource, {get(incoming, "source").ptr()}));
      if (PyDict_SetItem(units.ptr(), unit_id.ptr(), unit.ptr()) < 0) pavix::py::throw_pending();
    }
    const nb::object targets = get(unit, "targets");
    pavix::py::expect_dict(targets);
    const nb::object target = target_from_unit(incoming);
    if (PyDict_SetItem(targets.ptr(), locale.ptr(), target.ptr()) < 0) pavix::py::throw_pending();
  }
}

}  // namespace
}  // namespace pavix::importers::bindings

PAVIX_BINDINGS(importers_targets) {
  using namespace pavix::importers::bindings;
  nb::module_ sub = pavix::bind::submodule(m, "importers", "Import pipeline: document assembly");
  sub.def("target_from_unit", &target_from_unit, nb::arg("unit").none());
  sub.def("add_targets", &add_targets, nb::arg("units").none(), nb::arg("translated").none(),
          nb::arg("locale").none());
}
