// Conversion of the legacy inline form (parts and a tag map of TieData) into a Segment.
#include <nanobind/nanobind.h>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/type_check.hpp"
#include "bindings/types/content_from_python.hpp"
#include "types/legacy_conversion.hpp"

namespace nb = nanobind;

namespace pavix::content::py {
namespace {

constexpr const char* kSegmentPart =
    "union[pavix.data.structure.TextPart, pavix.data.structure.CodePart]";

// Field positions of TieData.
enum TieField { kId, kType, kAttributes, kAttributeData, kPosition, kOrder, kPairId, kName, kText };

nb::object fast_sequence(nb::handle value) {
  PyObject* sequence = PySequence_Fast(value.ptr(), "");
  if (!sequence) {
    PyErr_Clear();
    pavix::py::raise_expected("sequence", value.ptr());
    throw nb::python_error();
  }
  return nb::steal(sequence);
}

void expect_text(nb::handle value) {
  if (PyUnicode_Check(value.ptr())) return;
  pavix::py::raise_expected("str", value.ptr());
  throw nb::python_error();
}

void expect_dict(nb::handle value, const char* expected) {
  if (PyDict_Check(value.ptr())) return;
  pavix::py::raise_expected(expected, value.ptr());
  throw nb::python_error();
}

// One tag-map entry read for the conversion, with the interpreter objects it keeps.
struct Entry {
  PyObject* key;
  PyObject* tie;
  std::vector<AttributeView> attributes;
  InlineCode code;  // kind, semantic, pair and native form; the model's part of the code
};

Entry read_entry(Utf8Reader& reader, PyObject* key, PyObject* tie, TagSyntax syntax) {
  const ContentClasses& c = classes();
  expect_exact(tie, c.tie_data, "pavix.data.tag_types.TieData");
  Entry entry{key, tie, {}, {}};
  PyObject* attributes = field(tie, kAttributes, "attributes");
  PyObject *name, *value;
  Py_ssize_t pos = 0;
  entry.attributes.reserve(static_cast<size_t>(PyDict_GET_SIZE(attributes)));
  while (PyDict_Next(attributes, &pos, &name, &value))
    entry.attributes.emplace_back(reader.text(name), reader.text(value));
  const std::string_view type = reader.view(field(tie, kType, "type"));
  entry.code.id = reader.text(field(tie, kId, "id"));
  entry.code.kind = kind_of(type);
  entry.code.semantic = semantic_of(type);
  if (auto pair = reader.optional_text(field(tie, kPairId, "pair_id")))
    entry.code.pair_id = std::string(*pair);
  entry.code.native =
      native_code(syntax, type, reader.optional_text(field(tie, kName, "original_name")),
                  entry.attributes, reader.optional_text(field(tie, kText, "original_text")));
  return entry;
}

nb::object optional_text_object(const std::optional<std::string>& value) {
  return value ? nb::object(make_text(*value)) : nb::none();
}

nb::object call(PyObject* cls, std::initializer_list<PyObject*> args) {
  PyObject* result = PyObject_Vectorcall(cls, args.begin(), args.size(), nullptr);
  if (!result) throw nb::python_error();
  return nb::steal(result);
}

// The InlineCode record of one entry.
nb::object make_code(const Entry& entry, TagSyntax syntax) {
  const ContentClasses& c = classes();
  const NativeCode& native = entry.code.native;
  nb::object attributes = nb::steal(PyTuple_New(static_cast<Py_ssize_t>(native.attributes.size())));
  if (!attributes.is_valid()) throw nb::python_error();
  for (size_t i = 0; i < native.attributes.size(); ++i) {
    nb::str name = make_text(native.attributes[i].name);
    nb::str value = make_text(native.attributes[i].value);
    PyTuple_SET_ITEM(attributes.ptr(), i,
                     call(c.tag_attribute, {Py_None, name.ptr(), value.ptr()}).release().ptr());
  }
  nb::str name = make_text(native.name);
  nb::object payload = optional_text_object(native.payload);
  nb::object equivalent = optional_text_object(native.equivalent_text);
  nb::object native_record =
      call(c.native_code, {c.syntax_members[static_cast<size_t>(syntax)], name.ptr(), Py_None,
                           attributes.ptr(), payload.ptr(), equivalent.ptr()});
  const auto alignment = alignment_id(entry.attributes);
  nb::object alignment_object = alignment ? nb::object(make_text(*alignment)) : nb::none();
  return call(c.inline_code,
              {field(entry.tie, kId, "id"), c.kind_members[static_cast<size_t>(entry.code.kind)],
               c.semantic_members[static_cast<size_t>(entry.code.semantic)],
               field(entry.tie, kPairId, "pair_id"), alignment_object.ptr(),
               field(entry.tie, kPosition, "position"), field(entry.tie, kOrder, "order"),
               native_record.ptr()});
}

// The text pieces of a legacy part list: text runs, and for code parts the placeholder
// token of their tag-map entry when there is one. Fills `segment_parts`, when given.
std::vector<std::string_view> legacy_pieces(Utf8Reader& reader, PyObject* const* parts,
                                            size_t count, PyObject* tag_map,
                                            std::vector<Part>* segment_parts) {
  const ContentClasses& c = classes();
  static PyObject* token_key = PyUnicode_InternFromString(kPlaceholderTokenAttribute.data());
  std::vector<std::string_view> pieces;
  pieces.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    PyObject* part = parts[i];
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(part));
    if (type == c.text_part) {
      const std::string_view value = reader.text(field(part, 0, "value"));
      pieces.push_back(value);
      if (segment_parts) segment_parts->push_back({false, std::string(value)});
      continue;
    }
    if (type != c.code_part) {
      pavix::py::raise_expected(kSegmentPart, part);
      throw nb::python_error();
    }
    PyObject* ref = field(part, 0, "ref");
    if (segment_parts) segment_parts->push_back({true, std::string(reader.text(ref))});
    if (!tag_map || !PyUnicode_Check(ref)) continue;
    PyObject* entry = PyDict_GetItemWithError(tag_map, ref);
    if (!entry) {
      if (PyErr_Occurred()) throw nb::python_error();
      continue;
    }
    expect_exact(entry, c.tie_data, "pavix.data.tag_types.TieData");
    PyObject* token = PyDict_GetItemWithError(field(entry, kAttributes, "attributes"), token_key);
    if (token) {
      pieces.push_back(reader.text(token));
    } else if (PyErr_Occurred()) {
      throw nb::python_error();
    }
  }
  return pieces;
}

nb::object plain_segment(nb::handle text) {
  const ContentClasses& c = classes();
  nb::object parts = nb::steal(PyList_New(0));
  if (PyUnicode_GET_LENGTH(text.ptr()) > 0) {
    nb::object part = call(c.text_part, {text.ptr()});
    if (PyList_Append(parts.ptr(), part.ptr()) < 0) throw nb::python_error();
  }
  nb::object codes = nb::steal(PyDict_New());
  return call(c.segment, {parts.ptr(), codes.ptr()});
}

bool parts_match_text(nb::handle text, nb::handle parts, nb::handle tag_map) {
  expect_text(text);
  nb::object sequence = fast_sequence(parts);
  if (!tag_map.is_none()) expect_dict(tag_map, "dict or None");
  Utf8Reader reader;
  const auto pieces = legacy_pieces(reader, PySequence_Fast_ITEMS(sequence.ptr()),
                                    static_cast<size_t>(PySequence_Fast_GET_SIZE(sequence.ptr())),
                                    tag_map.is_none() ? nullptr : tag_map.ptr(), nullptr);
  return pieces_match_text(reader.view(text.ptr()), pieces);
}

nb::object segment_from_legacy(nb::handle text, nb::handle parts, nb::handle tag_map,
                               nb::handle syntax_member) {
  expect_text(text);
  nb::object sequence = fast_sequence(parts);
  expect_dict(tag_map, "dict");
  const TagSyntax syntax = to_syntax(syntax_member);
  const size_t count = static_cast<size_t>(PySequence_Fast_GET_SIZE(sequence.ptr()));
  PyObject* const* items = PySequence_Fast_ITEMS(sequence.ptr());
  if (count == 0) return plain_segment(text);
  Utf8Reader reader;
  Segment model;
  const auto pieces = legacy_pieces(reader, items, count, tag_map.ptr(), &model.parts);
  if (!pieces_match_text(reader.view(text.ptr()), pieces)) return plain_segment(text);

  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(PyDict_GET_SIZE(tag_map.ptr())));
  PyObject *key, *tie;
  Py_ssize_t pos = 0;
  while (PyDict_Next(tag_map.ptr(), &pos, &key, &tie)) {
    const std::string_view ref = reader.text(key);
    entries.push_back(read_entry(reader, key, tie, syntax));
    model.codes.emplace_back(std::string(ref), entries.back().code);
  }
  validate(model);

  const ContentClasses& c = classes();
  nb::object codes = nb::steal(PyDict_New());
  for (const Entry& entry : entries)
    if (PyDict_SetItem(codes.ptr(), entry.key, make_code(entry, syntax).ptr()) < 0)
      throw nb::python_error();
  nb::object part_list = nb::steal(PyList_New(static_cast<Py_ssize_t>(count)));
  for (size_t i = 0; i < count; ++i) PyList_SET_ITEM(part_list.ptr(), i, Py_NewRef(items[i]));
  return call(c.segment, {part_list.ptr(), codes.ptr()});
}

nb::object inline_code(nb::handle tie, nb::handle syntax_member) {
  const TagSyntax syntax = to_syntax(syntax_member);
  Utf8Reader reader;
  return make_code(read_entry(reader, nullptr, tie.ptr(), syntax), syntax);
}

std::string_view tie_type_value(Utf8Reader& reader, nb::handle tie_type) {
  expect_exact(tie_type.ptr(), classes().tie_type, "pavix.data.tag_types.TieType");
  return reader.view(tie_type.ptr());
}

nb::object kind(nb::handle tie_type) {
  Utf8Reader reader;
  const CodeKind value = kind_of(tie_type_value(reader, tie_type));
  return nb::borrow(classes().kind_members[static_cast<size_t>(value)]);
}

nb::object semantic(nb::handle tie_type) {
  Utf8Reader reader;
  const Semantic value = semantic_of(tie_type_value(reader, tie_type));
  return nb::borrow(classes().semantic_members[static_cast<size_t>(value)]);
}

nb::str name(nb::handle tie_type) {
  Utf8Reader reader;
  return make_text(default_name(tie_type_value(reader, tie_type)));
}

}  // namespace
}  // namespace pavix::content::py

PAVIX_BINDINGS(content_legacy) {
  using namespace pavix::content::py;
  nb::module_ sub = m.def_submodule("content", "Inline content: conversion and rendering");
  sub.def("legacy_parts_match_text", &parts_match_text, nb::arg("text").none(),
          nb::arg("parts").none(), nb::arg("tag_map").none() = nb::none());
  sub.def("segment_from_legacy", &segment_from_legacy, nb::arg("text").none(),
          nb::arg("parts").none(), nb::arg("tag_map").none(), nb::arg("syntax").none());
  sub.def("inline_code", &inline_code, nb::arg("code").none(), nb::arg("syntax").none());
  sub.def("kind", &kind, nb::arg("tie_type").none());
  sub.def("semantic", &semantic, nb::arg("tie_type").none());
  sub.def("default_name", &name, nb::arg("tie_type").none());
}
