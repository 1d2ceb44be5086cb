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

#include "io/json_text.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::py::Ref;

namespace {

// How a value reached the encoder: as a member value itself, inside a record being
// converted deeply, or as plain JSON text.
enum class Stage { member, record, plain };

void fail() {
  throw nb::python_error();
}

struct RecursionGuard {
  RecursionGuard() {
    if (Py_EnterRecursiveCall(" while encoding a JSONL record")) fail();
  }
  ~RecursionGuard() { Py_LeaveRecursiveCall(); }
};

void append_text(std::string& out, PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data) {
    pavix::io::append_json_string(out, {data, static_cast<size_t>(size)});
    return;
  }
  // A lone surrogate: keep it, so the UTF-8 text stream refuses it when the line is written.
  PyErr_Clear();
  Ref bytes(PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass"));
  if (!bytes) fail();
  pavix::io::append_json_string(
      out, {PyBytes_AS_STRING(bytes.get()), static_cast<size_t>(PyBytes_GET_SIZE(bytes.get()))});
}

void append_repr(std::string& out, PyObject* value, reprfunc repr) {
  Ref text(repr(value));
  if (!text) fail();
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.get(), &size);
  if (!data) fail();
  out.append(data, static_cast<size_t>(size));
}

void append_float(std::string& out, double value) {
  if (value != value) {
    out.append("NaN");
  } else if (value == Py_HUGE_VAL) {
    out.append("Infinity");
  } else if (value == -Py_HUGE_VAL) {
    out.append("-Infinity");
  } else {
    char* text = PyOS_double_to_string(value, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
    if (!text) fail();
    out.append(text);
    PyMem_Free(text);
  }
}

// A map key as JSON allows it: strings as they are, numbers, booleans and None as the
// string of their JSON form.
void append_key(std::string& out, PyObject* key) {
  if (PyUnicode_Check(key)) return append_text(out, key);
  std::string form;
  if (key == Py_True) {
    form = "true";
  } else if (key == Py_False) {
    form = "false";
  } else if (key == Py_None) {
    form = "null";
  } else if (PyLong_Check(key)) {
    append_repr(form, key, PyLong_Type.tp_repr);
  } else if (PyFloat_Check(key)) {
    append_float(form, PyFloat_AS_DOUBLE(key));
  } else {
    PyErr_Format(PyExc_TypeError, "keys must be str, int, float, bool or None, not %.100s",
                 Py_TYPE(key)->tp_name);
    fail();
  }
  pavix::io::append_json_string(out, form);
}

void append_value(std::string& out, PyObject* value, Stage stage);

void append_record(std::string& out, PyObject* record) {
  Ref names(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(record)), "__match_args__"));
  if (!names || !PyTuple_Check(names.get())) fail();
  out.push_back('{');
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names.get()); ++i) {
    if (i) out.push_back(',');
    PyObject* name = PyTuple_GET_ITEM(names.get(), i);
    append_text(out, name);
    out.push_back(':');
    Ref field(pavix::record::checked_field(record, static_cast<size_t>(i)));
    if (!field) fail();
    append_value(out, field.get(), Stage::record);
  }
  out.push_back('}');
}

void append_value(std::string& out, PyObject* value, Stage stage) {
  RecursionGuard guard;
  if (stage != Stage::plain && pavix::record::is_record_type(Py_TYPE(value)))
    return append_record(out, value);
  if (PyUnicode_Check(value)) return append_text(out, value);
  if (value == Py_None) return out.append("null"), void();
  if (value == Py_True) return out.append("true"), void();
  if (value == Py_False) return out.append("false"), void();
  if (PyLong_Check(value)) return append_repr(out, value, PyLong_Type.tp_repr);
  if (PyFloat_Check(value)) return append_float(out, PyFloat_AS_DOUBLE(value));
  if (PyList_Check(value) || PyTuple_Check(value)) {
    // Tuples are not converted at the top level, only inside records.
    Stage inner = stage == Stage::member && PyTuple_Check(value) ? Stage::plain : stage;
    Ref items(PySequence_Fast(value, ""));
    if (!items) fail();
    out.push_back('[');
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
      if (i) out.push_back(',');
      Ref item = Ref::borrow(PySequence_Fast_GET_ITEM(items.get(), i));
      append_value(out, item.get(), inner);
    }
    out.push_back(']');
    return;
  }
  if (PyDict_Check(value)) {
    out.push_back('{');
    Py_ssize_t pos = 0;
    PyObject *key, *item;
    bool first = true;
    Ref hold(Py_NewRef(value));
    while (PyDict_Next(value, &pos, &key, &item)) {
      if (!first) out.push_back(',');
      first = false;
      Ref held_key(Py_NewRef(key)), held_item(Py_NewRef(item));
      if (stage == Stage::member) {
        Ref text(PyObject_Str(key));
        if (!text) fail();
        append_text(out, text.get());
      } else {
        append_key(out, key);
      }
      out.push_back(':');
      append_value(out, item, stage);
    }
    out.push_back('}');
    return;
  }
  Ref text(PyObject_Str(value));
  if (!text) fail();
  append_text(out, text.get());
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
  append_value(out, unit_id.ptr(), Stage::plain);
  for (const Ref& held : keys) {
    PyObject* key = held.get();
    out.push_back(',');
    append_text(out, key);
    out.push_back(':');
    Ref name(PyObject_Str(key));
    Ref value(name ? PyObject_GetAttr(data.ptr(), name.get()) : nullptr);
    if (!value) fail();
    append_value(out, value.get(), is_plain_member(name.get()) ? Stage::plain : Stage::member);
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
