// The JSON document dump writer for Pavix.output: the document's metadata, then one member
// per unit under "data", indented by two spaces per level and written to a text stream one
// unit at a time, so that only one unit's projected copy and text are held at once.
//
// The text is what json.dumps(tree, indent=2, ensure_ascii=False, default=str) writes for
// the same tree, followed by a line feed, except that "data" without units is written as an
// opening brace, a line break and the closing brace at two spaces. Document-level values are
// written as they are (a record there as its text form); units are records converted field
// by field, so a record in a unit's extensions becomes an object.
#include <nanobind/nanobind.h>

#include <string>

#include "bindings/exporters/projected_unit.hpp"
#include "bindings/io/json_values.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"
#include "pavix/py/unencodable_unit.hpp"

namespace nb = nanobind;
using pavix::io::binding::append_json_text;
using pavix::io::binding::append_json_value;
using pavix::io::binding::JsonStage;
using pavix::py::ModuleAttribute;
using pavix::py::Ref;

namespace {

const ModuleAttribute kData{"pavix.data.structure", "Data"};
const ModuleAttribute kBaseStructure{"pavix.data.structure", "BaseStructure"};

[[noreturn]] void fail() {
  pavix::py::throw_pending();
}

void expect_instance(PyObject* value, const ModuleAttribute& cls, const char* expected) {
  Ref type = cls.get();
  if (!type) fail();
  int ok = PyObject_IsInstance(value, type.get());
  if (ok < 0) fail();
  if (!ok) {
    pavix::py::raise_expected(expected, value);
    fail();
  }
}

Ref attribute(PyObject* object, const char* name) {
  Ref value(PyObject_GetAttrString(object, name));
  if (!value) fail();
  return value;
}

void write_text(PyObject* write, std::string& text) {
  Ref chunk(pavix::py::new_str_keeping_surrogates(text));
  if (!chunk) fail();
  Ref written(PyObject_CallOneArg(write, chunk.get()));
  if (!written) fail();
  text.clear();
}

void write_document_dump(nb::handle document, nb::handle stream, bool resolve) {
  expect_instance(document.ptr(), kBaseStructure, "pavix.data.structure.BaseStructure");
  Ref data_type = kData.get();
  if (!data_type) fail();
  Ref write = attribute(stream.ptr(), "write");
  Ref names = attribute(reinterpret_cast<PyObject*>(Py_TYPE(document.ptr())), "__match_args__");
  if (!PyTuple_Check(names.get())) {
    pavix::py::raise_expected("tuple", names.get());
    fail();
  }
  std::string text = "{";
  bool first = true;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names.get()); ++i) {
    PyObject* name = PyTuple_GET_ITEM(names.get(), i);
    if (PyUnicode_CompareWithASCIIString(name, "data") == 0) continue;
    text.append(first ? "\n  " : ",\n  ");
    first = false;
    append_json_text(text, name);
    text.append(": ");
    Ref value(PyObject_GetAttr(document.ptr(), name));
    if (!value) fail();
    append_json_value(text, value.get(), JsonStage::plain, 1);
  }
  text.append(first ? "\n  \"data\": {" : ",\n  \"data\": {");
  Ref data = attribute(document.ptr(), "data");
  if (!PyDict_Check(data.get())) {
    pavix::py::raise_expected("dict", data.get());
    fail();
  }
  Py_ssize_t pos = 0;
  PyObject *key, *value;
  bool first_unit = true;
  while (PyDict_Next(data.get(), &pos, &key, &value)) {
    Ref unit_id(Py_NewRef(key)), unit(Py_NewRef(value));
    if (!PyUnicode_Check(unit_id.get())) {
      pavix::py::raise_expected("str", unit_id.get());
      fail();
    }
    int is_data = PyObject_IsInstance(unit.get(), data_type.get());
    if (is_data < 0) fail();
    if (!is_data) {
      pavix::py::raise_expected("pavix.data.structure.Data", unit.get());
      fail();
    }
    if (!first_unit) text.push_back(',');
    first_unit = false;
    text.append("\n    ");
    append_json_text(text, unit_id.get());
    text.append(": ");
    // Projected as every writer projects a unit: a translation edited since the read is
    // resolved from its text, and one that cannot be is refused naming the unit; the dump
    // keeps every code the unit holds, those its edited texts left without a token too.
    Ref projected = pavix::exporters::projected_unit(unit.get(), resolve, unit_id.get(),
                                                     pavix::placeholder::UnplacedCodes::kept);
    append_json_value(text, projected.get(), JsonStage::record, 2);
    // The stream encodes what it is given: a lone surrogate is met there, named by its unit.
    pavix::py::naming_unencodable_unit(unit_id.get(), [&] { write_text(write.get(), text); });
  }
  text.append("\n  }\n}\n");
  write_text(write.get(), text);
}

}  // namespace

PAVIX_BINDINGS(io_document_dump) {
  nb::module_ io = pavix::bind::submodule(m, "io", "File I/O foundation");
  io.def("write_document_dump", &write_document_dump, nb::arg("document").none(),
         nb::arg("stream").none(), nb::arg("resolve"),
         "Writes the JSON document dump of `document` to the text `stream`; a unit with "
         "inline content is written resolved (`resolve`) or literalized, as the writers "
         "project it.");
}
