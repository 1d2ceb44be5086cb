// The unit encoder of the JSONL stream: one compact JSON object per unit ("id", then one
// member per selected context), written straight from the records without building maps;
// one unit, or a whole batch of (unit id, Data) pairs into one text in one call.
//
// Member values other than source, target and status are made JSON-able first: a record
// becomes an object of its fields in declaration order, converted deeply (maps inside keep
// their keys, so a key of another kind than str, int, float, bool or None is refused with
// TypeError); a top-level list is converted element by element; a top-level map gets the
// text forms of its keys. Values of no JSON kind are written as the string of their text.
#include <nanobind/nanobind.h>

#include <string>
#include <utility>
#include <vector>

#include "bindings/io/json_values.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::io::binding::append_json_text;
using pavix::io::binding::append_json_value;
using pavix::io::binding::JsonStage;
using pavix::py::Ref;

namespace {

void fail() {
  pavix::py::throw_pending();
}

// The unique contexts of a selection (texts), in the order of their first occurrence, held
// for the whole encoding.
std::vector<Ref> unique_contexts(nb::handle selected) {
  std::vector<Ref> keys;
  const nb::object items = pavix::py::fast_sequence(selected, "selected: sequence");
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    Ref key = Ref::borrow(PySequence_Fast_GET_ITEM(items.ptr(), i));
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

// A lone surrogate a text held is kept in its three-byte form (ED A0..BF ..), which no UTF-8
// file can take: the unit is refused by its id before its line is written.
void refuse_lone_surrogates(std::string_view line, nb::handle unit_id) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (static_cast<unsigned char>(line[i]) == 0xED &&
        static_cast<unsigned char>(line[i + 1]) >= 0xA0)
      pavix::throw_error(pavix::ErrorCode::unit_text_not_utf8, pavix::py::repr_text(unit_id.ptr()));
  }
}

nb::object line_text(const std::string& line) {
  PyObject* text = pavix::py::new_str_keeping_surrogates(line);
  if (!text) fail();
  return nb::steal(text);
}

nb::object encode_record(nb::handle unit_id, nb::handle data, nb::handle selected) {
  std::string line;
  append_record_line(line, unit_id, data, unique_contexts(selected));
  refuse_lone_surrogates(line, unit_id);
  return line_text(line);
}

// The unit id and Data of one item, unpacked as `for unit_id, data in items` would, with the
// interpreter's messages for an item of another length or of no iterable kind.
std::pair<Ref, Ref> unpack_pair(PyObject* item) {
  if (PyTuple_CheckExact(item) && PyTuple_GET_SIZE(item) == 2)
    return {Ref::borrow(PyTuple_GET_ITEM(item, 0)), Ref::borrow(PyTuple_GET_ITEM(item, 1))};
  Ref iterator(PyObject_GetIter(item));
  if (!iterator) {
    PyErr_Clear();
    pavix::throw_error(pavix::ErrorCode::cannot_unpack_non_iterable, Py_TYPE(item)->tp_name);
  }
  Ref parts[2];
  for (int i = 0; i < 2; ++i) {
    parts[i] = Ref(PyIter_Next(iterator.get()));
    if (!parts[i]) {
      if (PyErr_Occurred()) fail();
      pavix::throw_error(pavix::ErrorCode::not_enough_values_to_unpack, 2, i);
    }
  }
  if (Ref(PyIter_Next(iterator.get())))
    pavix::throw_error(pavix::ErrorCode::too_many_values_to_unpack, 2);
  if (PyErr_Occurred()) fail();
  return {std::move(parts[0]), std::move(parts[1])};
}

// The lines of a batch of (unit id, Data) pairs as one text; the first unit that fails to
// encode fails the whole batch.
nb::object encode_records(nb::handle items, nb::handle selected) {
  const std::vector<Ref> keys = unique_contexts(selected);
  const nb::object sequence = pavix::py::fast_sequence(items, "items: sequence");
  std::string lines;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(sequence.ptr()); ++i) {
    const auto [unit_id, data] = unpack_pair(PySequence_Fast_GET_ITEM(sequence.ptr(), i));
    const std::size_t start = lines.size();
    append_record_line(lines, unit_id.get(), data.get(), keys);
    refuse_lone_surrogates(std::string_view(lines).substr(start), unit_id.get());
  }
  return line_text(lines);
}

}  // namespace

PAVIX_BINDINGS(io_jsonl) {
  nb::module_ io = pavix::bind::submodule(m, "io", "File I/O foundation");
  io.def("encode_jsonl_record", &encode_record, nb::arg("unit_id"), nb::arg("data"),
         nb::arg("selected"));
  io.def("encode_jsonl_records", &encode_records, nb::arg("items"), nb::arg("selected"));
}
