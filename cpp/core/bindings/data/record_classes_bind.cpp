// Class building and argument checks shared by every public module.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>

#include <optional>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/stored_text.hpp"

namespace nb = nanobind;

namespace {

// Each function the building module wrote for the extras is named as the member it becomes
// ("ColumnSelector.absent"), so the interpreter's own refusal of its arguments names the call
// the caller made, never the private helper it was written as. A function another module
// wrote and lent to the class keeps its name.
void name_the_members(const char* name, nb::handle ns, nb::handle extras) {
  if (!PyDict_Check(extras.ptr())) return;
  for (auto [key, value] : nb::borrow<nb::dict>(extras)) {
    nb::object function = nb::borrow(value);
    if (nb::hasattr(function, "__func__")) function = function.attr("__func__");
    if (!PyFunction_Check(function.ptr()) || !PyUnicode_Check(key.ptr())) continue;
    if (PyFunction_GetGlobals(function.ptr()) != ns.ptr()) continue;
    function.attr("__name__") = key;
    function.attr("__qualname__") = nb::str("{}.{}").format(name, key);
  }
}

nb::object build_record(const char* module, nb::dict ns, const char* name, nb::object extras) {
  if (!extras.is_none()) name_the_members(name, ns, extras);
  return pavix::py::checked(pavix::record::build_registered(
      module, ns.ptr(), name, extras.is_none() ? nullptr : extras.ptr()));
}

// isinstance(value, types) or the package's TypeError "<expected> object expected; got <t>".
void expect(nb::handle value, nb::handle types, const char* expected) {
  int ok = PyObject_IsInstance(value.ptr(), types.ptr());
  if (ok < 0) pavix::py::throw_pending();
  if (!ok) pavix::py::throw_expected(expected, value.ptr());
}

// The package's ValueError "<name> must be at least <minimum>" when the int `value` is
// below `minimum`; compared as the interpreter compares, so an int of any size is taken.
void expect_at_least(nb::handle value, long long minimum, const char* name) {
  const nb::object bound = nb::int_(minimum);
  const int below = PyObject_RichCompareBool(value.ptr(), bound.ptr(), Py_LT);
  if (below < 0) pavix::py::throw_pending();
  if (below) pavix::throw_error(pavix::ErrorCode::value_below_minimum, name, minimum);
}

// The package's TypeError "<name>: <expected> object expected; got <t>" unless `value` is a
// str, then the refusal of a text the translation memory's server cannot store, in at most
// `max_bytes` bytes of UTF-8 when a bound is given: the check the memory's calls make of an
// argument by its row, made of a value read later (a match input, a document's locale).
void expect_stored_text(nb::handle value, const char* name, std::optional<Py_ssize_t> max_bytes,
                        const char* expected) {
  if (!PyUnicode_Check(value.ptr())) {
    pavix::py::throw_expected((std::string(name) + ": " + expected).c_str(), value.ptr());
  }
  if (!pavix::py::storable_text(value.ptr(), name, max_bytes)) pavix::py::throw_pending();
}

// The note of a document (record_note): a tuple of texts, or None when it has none.
nb::object note(nb::handle record) {
  PyObject* held = pavix::record::record_note(record.ptr());
  return held ? nb::borrow(held) : nb::none();
}

void set_note(nb::handle record, nb::handle note) {
  if (!pavix::record::set_record_note(record.ptr(), note.ptr())) pavix::py::throw_pending();
}

}  // namespace

PAVIX_BINDINGS(records) {
  nb::module_ records = pavix::bind::submodule(m, "records", "Record classes made from tables");
  records.def("build", &build_record, nb::arg("module"), nb::arg("namespace"), nb::arg("name"),
              nb::arg("extras") = nb::none());
  records.def("expect", &expect, nb::arg("value").none(), nb::arg("types"), nb::arg("expected"));
  records.def("expect_stored_text", &expect_stored_text, nb::arg("value").none(), nb::arg("name"),
              nb::arg("max_bytes") = nb::none(), nb::arg("expected") = "str");
  records.def("expect_at_least", &expect_at_least, nb::arg("value"), nb::arg("minimum"),
              nb::arg("name"));
  records.def("note", &note, nb::arg("record").none(),
              "The note a document keeps beside its fields (a tuple of texts), or None.");
  records.def("set_note", &set_note, nb::arg("record").none(), nb::arg("note").none(),
              "Sets the note of a document (a tuple of texts); no field shows it and no copy "
              "keeps it.");
  // How the other extension's binding code builds and reads these classes without a call.
  records.attr("_engine") = pavix::py::checked(pavix::record::engine_capsule());
}
