/*
 * Reads four fields of a unit for matching, straight from the storage of the package's own class
 * where it can and by attribute on other Data instances. The public readers pass unit_field a
 * fixed position, so the order of names in kUnitFields, the order of the interned names and the
 * indexes 0 to 3 must stay in step. A value that is not a Data raises TypeError in unit_field,
 * before a reader looks at what came back.
 */
#include "bindings/matching/unit_fields.hpp"

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
namespace py = pavix::py;

namespace pavix::matching::binding {
namespace {

const record::NativeFields kUnitFields{"Data", {"source", "target", "tags", "extensions"}};
const py::ModuleAttribute kDataClass{"pavix.data.structure", "Data"};
constexpr const char* kExpectedUnit = "pavix.data.structure.Data";

// The field `index` of kUnitFields (a new reference), from the storage when the unit's class
// is the package's own, else by attribute after checking that it is a Data.
nb::object unit_field(PyObject* unit, std::size_t index) {
  record::NativeFields::Places places;
  if (kUnitFields.places(unit, places)) {
    // An empty place in the storage is not read as None: it falls through to the attribute lookup,
    // which finds a value or raises as Python would.
    if (PyObject* value = places[index]) return nb::borrow(value);
  }
  nb::object data_class = py::current_value(kDataClass);
  const int is_data = PyObject_IsInstance(unit, data_class.ptr());
  // A negative answer means the instance check itself raised, so that exception is passed on
  // rather than replaced by the TypeError below.
  if (is_data < 0) pavix::py::throw_pending();
  if (!is_data) py::throw_expected(kExpectedUnit, unit);
  static PyObject* const names[] = {py::interned_name("source"), py::interned_name("target"),
                                    py::interned_name("tags"), py::interned_name("extensions")};
  return py::attribute(unit, names[index]);
}

}  // namespace

nb::object unit_source(PyObject* unit) {
  nb::object source = unit_field(unit, 0);
  py::expect_str(source, "source: str");
  return source;
}

bool unit_has_target(PyObject* unit) {
  return !unit_target(unit).is_none();
}

nb::object unit_target(PyObject* unit) {
  return unit_field(unit, 1);
}

nb::object unit_tags(PyObject* unit) {
  return unit_field(unit, 2);
}

std::optional<std::string> unit_entry_flags(PyObject* unit) {
  nb::object extensions = unit_field(unit, 3);
  if (!PyDict_Check(extensions.ptr())) return std::nullopt;
  // Both lookups give borrowed references, kept alive by `extensions`, so the flags are copied
  // into a string before returning. With only "flags" the result is none; with "po_msgid" alone,
  // or beside flags that are not a str, it is an empty string.
  PyObject* msgid = PyDict_GetItemString(extensions.ptr(), "po_msgid");
  if (!msgid) return std::nullopt;
  PyObject* flags = PyDict_GetItemString(extensions.ptr(), "flags");
  if (!flags || !PyUnicode_Check(flags)) return std::string();
  return std::string(py::utf8_view(flags));
}

}  // namespace pavix::matching::binding
