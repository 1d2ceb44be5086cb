/*
 * Writes a Python value as JSON text by recursive descent, appending to one shared string.
 * append_json_value() picks the form by type and calls itself for array items, map values and,
 * through append_record(), record fields. The stage travels down with each call and decides how
 * records and keys are written, while the level carries the indentation, negative meaning compact.
 * A failure throws and leaves the text written so far in the string.
 */
#include "bindings/io/json_values.hpp"

#include <nanobind/nanobind.h>

#include "io/json_text.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using pavix::py::Ref;

namespace pavix::io::binding {
namespace {

[[noreturn]] void fail() {
  pavix::py::throw_pending();
}

// Bounds the nesting by the interpreter's recursion limit, so a list that contains itself ends in
// RecursionError rather than a stack overflow. If entering fails, the constructor throws and the
// destructor does not run, which keeps enter and leave paired.
struct RecursionGuard {
  RecursionGuard() {
    if (Py_EnterRecursiveCall(" while encoding JSON")) fail();
  }
  ~RecursionGuard() { Py_LeaveRecursiveCall(); }
};

// The caller names the repr function, so an int subclass with its own __repr__ is still written as
// plain digits.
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
    // Format 'r' gives the shortest text that reads back as the same double, and the flag keeps a
    // fraction on whole numbers: 2.0 becomes "2.0", not "2".
    char* text = PyOS_double_to_string(value, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
    if (!text) fail();
    out.append(text);
    PyMem_Free(text);
  }
}

// A map key as JSON allows it: strings as they are, numbers, booleans and None as the
// string of their JSON form.
void append_key(std::string& out, PyObject* key) {
  if (PyUnicode_Check(key)) return append_json_text(out, key);
  std::string form;
  // Booleans are tested before integers because bool is a subclass of int; the integer branch
  // would write True as "1".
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
    pavix::throw_error(pavix::ErrorCode::json_key_type,
                       std::string_view(Py_TYPE(key)->tp_name).substr(0, 100));
  }
  pavix::io::append_json_string(out, form);
}

// The line break and indentation before a member at `level`; nothing in compact text.
void new_line(std::string& out, int level) {
  if (level < 0) return;
  out.push_back('\n');
  out.append(static_cast<size_t>(2 * level), ' ');
}

// A negative level must stay negative: adding one to -1 would give 0 and switch indentation on
// inside compact text.
int deeper(int level) {
  return level < 0 ? level : level + 1;
}

const char* key_separator(int level) {
  return level < 0 ? ":" : ": ";
}

// The names in __match_args__ are paired with the fields by index. Fields are encoded at stage
// record, even when the record itself came in as a member. At level 0, a single field a = 1 gives
// "{", a line break, two spaces, "a": 1, a line break and "}".
void append_record(std::string& out, PyObject* record, int level) {
  Ref names(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(record)), "__match_args__"));
  if (!names || !PyTuple_Check(names.get())) fail();
  Py_ssize_t count = PyTuple_GET_SIZE(names.get());
  if (count == 0) return out.append("{}"), void();
  out.push_back('{');
  for (Py_ssize_t i = 0; i < count; ++i) {
    if (i) out.push_back(',');
    new_line(out, deeper(level));
    append_json_text(out, PyTuple_GET_ITEM(names.get(), i));
    out.append(key_separator(level));
    Ref field(pavix::record::checked_field(record, static_cast<size_t>(i)));
    if (!field) fail();
    append_json_value(out, field.get(), JsonStage::record, deeper(level));
  }
  new_line(out, level);
  out.push_back('}');
}

}  // namespace

void append_json_text(std::string& out, PyObject* text) {
  // Outlives the append, so an object the conversion stores here is still alive while its bytes
  // are read.
  nb::object kept;
  pavix::io::append_json_string(out, pavix::py::utf8_keeping_surrogates(text, kept));
}

void append_json_value(std::string& out, PyObject* value, JsonStage stage, int level) {
  RecursionGuard guard;
  // Records are tested before the other kinds; at stage plain they fall through to the later
  // tests.
  if (stage != JsonStage::plain && pavix::record::is_record_type(Py_TYPE(value)))
    return append_record(out, value, level);
  if (PyUnicode_Check(value)) return append_json_text(out, value);
  if (value == Py_None) return out.append("null"), void();
  if (value == Py_True) return out.append("true"), void();
  if (value == Py_False) return out.append("false"), void();
  if (PyLong_Check(value)) return append_repr(out, value, PyLong_Type.tp_repr);
  if (PyFloat_Check(value)) return append_float(out, PyFloat_AS_DOUBLE(value));
  if (PyList_Check(value) || PyTuple_Check(value)) {
    // Tuples are not converted at the top level of a member, only inside records.
    JsonStage inner = stage == JsonStage::member && PyTuple_Check(value) ? JsonStage::plain : stage;
    const nanobind::object items = pavix::py::fast_sequence(value, "list");
    Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
    if (count == 0) return out.append("[]"), void();
    out.push_back('[');
    for (Py_ssize_t i = 0; i < count; ++i) {
      if (i) out.push_back(',');
      new_line(out, deeper(level));
      Ref item = Ref::borrow(PySequence_Fast_GET_ITEM(items.ptr(), i));
      append_json_value(out, item.get(), inner, deeper(level));
    }
    new_line(out, level);
    out.push_back(']');
    return;
  }
  if (PyDict_Check(value)) {
    if (PyDict_GET_SIZE(value) == 0) return out.append("{}"), void();
    out.push_back('{');
    Py_ssize_t pos = 0;
    PyObject *key, *item;
    bool first = true;
    Ref hold(Py_NewRef(value));
    while (PyDict_Next(value, &pos, &key, &item)) {
      if (!first) out.push_back(',');
      first = false;
      // PyDict_Next lends its references, and encoding can run a value's __str__, so both are held
      // until this entry is written.
      Ref held_key(Py_NewRef(key)), held_item(Py_NewRef(item));
      new_line(out, deeper(level));
      // The key True becomes "True" here through str(), but "true" through append_key() in the
      // other stages. Maps nested in a member map keep the member stage and get the same
      // treatment.
      if (stage == JsonStage::member) {
        Ref text(PyObject_Str(key));
        if (!text) fail();
        append_json_text(out, text.get());
      } else {
        append_key(out, key);
      }
      out.append(key_separator(level));
      append_json_value(out, item, stage, deeper(level));
    }
    new_line(out, level);
    out.push_back('}');
    return;
  }
  Ref text(PyObject_Str(value));
  if (!text) fail();
  append_json_text(out, text.get());
}

}  // namespace pavix::io::binding
