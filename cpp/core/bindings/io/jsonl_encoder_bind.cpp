// The unit encoder of the JSONL stream: one compact JSON object per unit ("id", then one
// member per selected context), written straight from the records without building maps.
//
// Member values other than source, target and status are made JSON-able first: a record
// becomes an object of its fields in declaration order, converted deeply (maps inside keep
// their keys, so a key of another kind than str, int, float, bool or None is refused with
// TypeError); a top-level list is converted element by element; a top-level map gets the
// text forms of its keys. Values of no JSON kind are written as the string of their text.
#include <nanobind/nanobind.h>

#include <string>

#include "bindings/io/json_values.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::io::binding::append_json_text;
using pavix::io::binding::append_json_value;
using pavix::io::binding::JsonStage;
using pavix::py::Ref;

namespace {

void fail() {
  throw nb::python_error();
}

// The unique contexts of a selection (texts), in the order of their first occurrence, held
// for the whole encoding.
std::vector<Ref> unique_contexts(nb::handle selected) {
  std::vector<Ref> keys;
  Ref items(PySequence_Fast(selected.ptr(), "selection must be a sequence"));
  if (!items) fail();
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
    Ref key = Ref::borrow(PySequence_Fast_GET_ITEM(items.get(), i));
    if (!PyUnicode_Check(key.get())) {
      pavix::py::raise_expected("str", key.get());
      fail();
    }
    bool seen = false;
    for (const Ref& earlier : keys) {
      int equal = PyObject_RichCompareBool(earlier.get(), key.get(), Py_EQ);
      if (equal < 0) fail();
      seen = seen || equal;
    }
    if (!seen) keys.push_back(std::move(key));
  }
  return keys;
}

bool is_plain_member(PyObject* key) {
  return PyUnicode_CompareWithASCIIString(key, "source") == 0 ||
         PyUnicode_CompareWithASCIIString(key, "target") == 0 ||
         PyUnicode_CompareWithASCIIString(key, "status") == 0;
}

void append_record_line(std::string& out, nb::handle unit_id, nb::handle data,
                        const std::vector<Ref>& keys) {
  out.append("{\"id\":");
  append_json_value(out, unit_id.ptr(), JsonStage::plain);
  for (const Ref& held : keys) {
    PyObject* key = held.get();
    out.push_back(',');
    append_json_text(out, key);
    out.push_back(':');
    Ref name(PyObject_Str(key));
    Ref value(name ? PyObject_GetAttr(data.ptr(), name.get()) : nullptr);
    if (!value) fail();
    append_json_value(out, value.get(),
                      is_plain_member(name.get()) ? JsonStage::plain : JsonStage::member);
  }
  out.append("}\n");
}

nb::object line_text(const std::string& line) {
  PyObject* text =
      PyUnicode_DecodeUTF8(line.data(), static_cast<Py_ssize_t>(line.size()), "surrogatepass");
  if (!text) fail();
  return nb::steal(text);
}

nb::object encode_record(nb::handle unit_id, nb::handle data, nb::handle selected) {
  std::string line;
  append_record_line(line, unit_id, data, unique_contexts(selected));
  return line_text(line);
}

}  // namespace

PAVIX_BINDINGS(io_jsonl) {
  nb::module_ io = m.def_submodule("io", "File I/O foundation");
  io.def("encode_jsonl_record", &encode_record, nb::arg("unit_id"), nb::arg("data"),
         nb::arg("selected"));
}
