// Conversion of the legacy inline form (parts and a tag map of TieData) into a Segment.
// Every interpreter object read is held by a strong reference while interpreter code can
// run (a str subclass's __hash__ or __eq__ may change the caller's list and map).
#include <nanobind/nanobind.h>

#include "bindings/types/content_from_python.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/record_argument.hpp"
#include "types/legacy_conversion.hpp"

namespace nb = nanobind;

namespace pavix::types::bindings {
namespace {

using pavix::py::call_positional;
using pavix::py::checked;
using pavix::py::current_members;
using pavix::py::current_value;
using pavix::py::dict_lookup;
using pavix::py::expect_exact;
using pavix::py::read_field;
using pavix::py::to_str_keeping_surrogates;

// Field positions of TieData.
enum TieField { kId, kType, kAttributes, kAttributeData, kPosition, kOrder, kPairId, kName, kText };

// One tag-map entry read for the conversion, with the interpreter objects it keeps.
struct Entry {
  // The caller's own key object, reused as the key in the new codes dict. inline_code has no map
  // and puts None here.
  nb::object key;
  // Kept so that make_code can pass the id, pair id, position and order on as the original
  // objects.
  nb::object tie;
  // make_code derives the alignment id from these. They are filled from the TextReader's results,
  // so an entry should not be used after its reader is gone.
  std::vector<AttributeView> attributes;
  InlineCode code;  // kind, semantic, pair and native form; the model's part of the code
};

// Reads what the C++ model needs from one TieData. Position and order are left for make_code, so a
// caller that wants only the model never touches them.
Entry read_entry(TextReader& reader, nb::handle key, nb::handle tie, TagSyntax syntax) {
  pavix::py::expect_record(tie.ptr(), current_value(kTieData).ptr(),
                           "pavix.data.tag_types.TieData");
  Entry entry{nb::borrow(key), nb::borrow(tie), {}, {}};
  // The snapshot holds the keys and values by itself, so a change to the dict during the loop
  // cannot free them.
  const nb::tuple attributes = pavix::py::dict_items_snapshot(read_field(tie, kAttributes));
  entry.attributes.reserve(attributes.size());
  for (nb::handle item : attributes)
    entry.attributes.emplace_back(reader.text(PyTuple_GET_ITEM(item.ptr(), 0)),
                                  reader.text(PyTuple_GET_ITEM(item.ptr(), 1)));
  const std::string_view type = reader.view(read_field(tie, kType).ptr());
  entry.code.id = reader.text(read_field(tie, kId));
  // Kind, semantic and native form all derive from this one type text, which keeps them consistent
  // with each other.
  entry.code.kind = kind_of(type);
  entry.code.semantic = semantic_of(type);
  if (auto pair = reader.optional_text(read_field(tie, kPairId)))
    entry.code.pair_id = std::string(*pair);
  entry.code.native = native_code(syntax, type, reader.optional_text(read_field(tie, kName)),
                                  entry.attributes, reader.optional_text(read_field(tie, kText)));
  return entry;
}

// Only an absent value becomes None; an empty string stays an empty Python string.
nb::object optional_text_object(const std::optional<std::string>& value) {
  return value ? nb::object(to_str_keeping_surrogates(*value)) : nb::none();
}

// The arguments are bare pointers that hold no reference, so callers keep each new object in a
// local until the call returns.
nb::object call(const nb::object& cls, std::initializer_list<PyObject*> args) {
  return checked(call_positional(cls.ptr(), args));
}

// The InlineCode record of one entry.
nb::object make_code(const Entry& entry, TagSyntax syntax) {
  // Looked up once before the loop, so all attributes of the code are made with the same class
  // even if the module changes meanwhile.
  const nb::object tag_attribute = current_value(kTagAttribute);
  const NativeCode& native = entry.code.native;
  nb::object attributes = checked(PyTuple_New(static_cast<Py_ssize_t>(native.attributes.size())));
  for (size_t i = 0; i < native.attributes.size(); ++i) {
    nb::str name = to_str_keeping_surrogates(native.attributes[i].name);
    nb::str value = to_str_keeping_surrogates(native.attributes[i].value);
    // PyTuple_SET_ITEM takes over the reference, hence the release. If a later call throws, the
    // tuple is freed correctly with its remaining slots still empty.
    PyTuple_SET_ITEM(attributes.ptr(), i,
                     call(tag_attribute, {Py_None, name.ptr(), value.ptr()}).release().ptr());
  }
  nb::str name = to_str_keeping_surrogates(native.name);
  nb::object payload = optional_text_object(native.payload);
  nb::object equivalent = optional_text_object(native.equivalent_text);
  const auto syntaxes = current_members(kSyntaxMembers);
  // The arguments follow the NativeCode field order: syntax, name, namespace, attributes, payload,
  // equivalent text. The namespace is None.
  nb::object native_record = call(current_value(kNativeCode),
                                  {syntaxes->member(static_cast<size_t>(syntax)), name.ptr(),
                                   Py_None, attributes.ptr(), payload.ptr(), equivalent.ptr()});
  // Computed from the attributes as read from the TieData, not from those of the native form.
  const auto alignment = alignment_id(entry.attributes);
  nb::object alignment_object =
      alignment ? nb::object(to_str_keeping_surrogates(*alignment)) : nb::none();
  const auto kinds = current_members(kKindMembers);
  const auto semantics = current_members(kSemanticMembers);
  const nb::object id = read_field(entry.tie, kId);
  const nb::object pair_id = read_field(entry.tie, kPairId);
  const nb::object position = read_field(entry.tie, kPosition);
  const nb::object order = read_field(entry.tie, kOrder);
  // The order is that of the eight InlineCode fields, so the legacy position lands in text_offset.
  // The integers are handed over unconverted.
  return call(current_value(kInlineCode),
              {id.ptr(), kinds->member(static_cast<size_t>(entry.code.kind)),
               semantics->member(static_cast<size_t>(entry.code.semantic)), pair_id.ptr(),
               alignment_object.ptr(), position.ptr(), order.ptr(), native_record.ptr()});
}

// The text pieces of a legacy part list: text runs, and for code parts the placeholder
// token of their tag-map entry when there is one. Fills `segment_parts`, when given.
std::vector<std::string_view> legacy_pieces(TextReader& reader, const nb::tuple& parts,
                                            nb::handle tag_map, std::vector<Part>* segment_parts) {
  // Created once and kept for the life of the process. PyUnicode_InternFromString reads up to a
  // null byte, so the constant must remain null-terminated.
  static PyObject* token_key = PyUnicode_InternFromString(kPlaceholderTokenAttribute.data());
  const nb::object text_part = current_value(kTextPart);
  const nb::object code_part = current_value(kCodePart);
  const nb::object tie_data = current_value(kTieData);
  // Can end up shorter than the part list, since a code part without an entry or token adds
  // nothing. Text "a", a code with token "{x}" and text "b" give three pieces; without the token
  // only "a" and "b" remain.
  std::vector<std::string_view> pieces;
  pieces.reserve(parts.size());
  for (nb::handle part : parts) {
    const PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(part.ptr()));
    if (type == text_part.ptr()) {
      const std::string_view value = reader.text(read_field(part, 0));
      pieces.push_back(value);
      if (segment_parts) segment_parts->push_back({false, std::string(value)});
      continue;
    }
    if (type != code_part.ptr()) pavix::py::throw_expected(kSegmentPart, part.ptr());
    const nb::object ref = read_field(part, 0);
    // Recorded before any lookup, so the model has one part for each legacy part even where no
    // piece is added.
    if (segment_parts) segment_parts->push_back({true, std::string(reader.text(ref))});
    // An invalid handle stands for a missing map, as parts_match_text passes for None. A reference
    // that is not a string is not looked up.
    if (!tag_map.is_valid() || !PyUnicode_Check(ref.ptr())) continue;
    const nb::object entry = dict_lookup(tag_map, ref);
    if (!entry.is_valid()) continue;
    // Needed before the read by position below, which relies on the TieData layout.
    pavix::py::expect_record(entry.ptr(), tie_data.ptr(), "pavix.data.tag_types.TieData");
    const nb::object attributes = read_field(entry, kAttributes);
    const nb::object token = dict_lookup(attributes, token_key);
    if (token.is_valid()) pieces.push_back(reader.text(token));
  }
  return pieces;
}

// Empty text gives a Segment with no parts, not one with an empty TextPart; legacy_segment keeps
// the same rule. The caller must have checked that text is a str, because PyUnicode_GET_LENGTH
// does not.
nb::object plain_segment(nb::handle text) {
  nb::object parts = checked(PyList_New(0));
  if (PyUnicode_GET_LENGTH(text.ptr()) > 0) {
    nb::object part = call(current_value(kTextPart), {text.ptr()});
    if (PyList_Append(parts.ptr(), part.ptr()) < 0) pavix::py::throw_pending();
  }
  nb::object codes = checked(PyDict_New());
  return call(current_value(kSegment), {parts.ptr(), codes.ptr()});
}

// Accepts None as the tag map and builds no model. Only entries that a part refers to are
// type-checked, so an unrelated bad entry goes unnoticed here.
bool parts_match_text(nb::handle text, nb::handle parts, nb::handle tag_map) {
  pavix::py::expect_str(text);
  const nb::tuple items = pavix::py::sequence_snapshot(parts);
  if (!tag_map.is_none()) pavix::py::expect_dict(tag_map, "dict or None");
  TextReader reader;
  const auto pieces =
      legacy_pieces(reader, items, tag_map.is_none() ? nb::handle() : tag_map, nullptr);
  return pieces_match_text(reader.view(text.ptr()), pieces);
}

// Reads a non-empty part list and its tag map into `model` and `entries` and validates the
// model; false when the parts do not reproduce `text` (the segment is then the text alone).
bool read_legacy(TextReader& reader, nb::handle text, const nb::tuple& items, nb::handle tag_map,
                 TagSyntax syntax, Segment& model, std::vector<Entry>& entries) {
  const auto pieces = legacy_pieces(reader, items, tag_map, &model.parts);
  // Compared before the tag map is read in full, so on a mismatch no error arises from entries
  // that no part uses. model.parts is already filled by then, so on false the caller has to
  // discard the model.
  if (!pieces_match_text(reader.view(text.ptr()), pieces)) return false;
  const nb::tuple tag_items = pavix::py::dict_items_snapshot(tag_map);
  entries.reserve(tag_items.size());
  for (nb::handle item : tag_items) {
    nb::handle key = PyTuple_GET_ITEM(item.ptr(), 0);
    const std::string_view ref = reader.text(key);
    entries.push_back(read_entry(reader, key, PyTuple_GET_ITEM(item.ptr(), 1), syntax));
    // The code is copied, because the entry keeps its own for make_code.
    model.codes.emplace_back(std::string(ref), entries.back().code);
  }
  // Runs once parts and codes are both complete. Its outcome is not folded into the return value:
  // false means only that the texts differ.
  validate(model);
  return true;
}

// All four arguments are checked before the shortcut for an empty part list, so a tag map of the
// wrong type raises even when there are no parts. The order of the checks decides which error a
// caller sees when several arguments are wrong.
nb::object segment_from_legacy(nb::handle text, nb::handle parts, nb::handle tag_map,
                               nb::handle syntax_member) {
  pavix::py::expect_str(text);
  const nb::tuple items = pavix::py::sequence_snapshot(parts);
  pavix::py::expect_dict(tag_map, "dict");
  const TagSyntax syntax = to_syntax(syntax_member);
  if (items.size() == 0) return plain_segment(text);
  TextReader reader;
  Segment model;
  std::vector<Entry> entries;
  if (!read_legacy(reader, text, items, tag_map, syntax, model, entries))
    return plain_segment(text);

  // Python records are built only after the whole model has been validated.
  nb::object codes = checked(PyDict_New());
  for (const Entry& entry : entries)
    if (PyDict_SetItem(codes.ptr(), entry.key.ptr(), make_code(entry, syntax).ptr()) < 0)
      pavix::py::throw_pending();
  // A fresh list around the same part objects: changing the Segment's list leaves the caller's
  // list alone, but the parts themselves are shared.
  nb::object part_list = checked(PySequence_List(items.ptr()));
  return call(current_value(kSegment), {part_list.ptr(), codes.ptr()});
}

// Converts a single TieData without text or parts, so neither the text comparison nor validate is
// run.
nb::object inline_code(nb::handle tie, nb::handle syntax_member) {
  const TagSyntax syntax = to_syntax(syntax_member);
  // A named local, so that it outlives the entry, which is used until make_code returns.
  TextReader reader;
  return make_code(read_entry(reader, nb::none(), tie, syntax), syntax);
}

// The member object itself is read as text, with no detour through a value attribute. Callers use
// the view while their reader is in scope.
std::string_view tie_type_value(TextReader& reader, nb::handle tie_type) {
  expect_exact(tie_type.ptr(), current_value(kTieType).ptr(), "pavix.data.tag_types.TieType");
  return reader.view(tie_type.ptr());
}

nb::object kind(nb::handle tie_type) {
  TextReader reader;
  const CodeKind value = kind_of(tie_type_value(reader, tie_type));
  // The borrow takes a new reference before the temporary snapshot is released at the end of the
  // statement.
  return nb::borrow(current_members(kKindMembers)->member(static_cast<size_t>(value)));
}

nb::object semantic(nb::handle tie_type) {
  TextReader reader;
  const Semantic value = semantic_of(tie_type_value(reader, tie_type));
  return nb::borrow(current_members(kSemanticMembers)->member(static_cast<size_t>(value)));
}

nb::str name(nb::handle tie_type) {
  TextReader reader;
  return to_str_keeping_surrogates(default_name(tie_type_value(reader, tie_type)));
}

}  // namespace

// Follows the same checks and fallbacks as segment_from_legacy, but syntax arrives already
// converted. The entries are only scratch space, as the model holds copies of their codes.
Segment legacy_segment(nb::handle text, nb::handle parts, nb::handle tag_map, TagSyntax syntax) {
  pavix::py::expect_str(text);
  const nb::tuple items = pavix::py::sequence_snapshot(parts);
  pavix::py::expect_dict(tag_map, "dict");
  TextReader reader;
  Segment model;
  std::vector<Entry> entries;
  if (items.size() > 0 && read_legacy(reader, text, items, tag_map, syntax, model, entries))
    return model;
  // Starts from a new Segment because a failed read_legacy leaves parts behind in model.
  Segment plain;
  const std::string_view value = reader.view(text.ptr());
  if (!value.empty()) plain.parts.push_back({false, std::string(value)});
  return plain;
}

}  // namespace pavix::types::bindings

// Marking the arguments with none() lets None reach the functions, whose own checks then raise the
// package's errors instead of nanobind's overload error.
PAVIX_BINDINGS(content_legacy) {
  using namespace pavix::types::bindings;
  nb::module_ sub =
      pavix::bind::submodule(m, "content", "Inline content: conversion and rendering");
  // The one function here whose tag map may be left out.
  sub.def("legacy_parts_match_text", &parts_match_text, nb::arg("text").none(),
          nb::arg("parts").none(), nb::arg("tag_map").none() = nb::none());
  sub.def("segment_from_legacy", &segment_from_legacy, nb::arg("text").none(),
          nb::arg("parts").none(), nb::arg("tag_map").none(), nb::arg("syntax").none());
  // Keyword callers use the name code for the parameter that C++ calls tie.
  sub.def("inline_code", &inline_code, nb::arg("code").none(), nb::arg("syntax").none());
  sub.def("kind", &kind, nb::arg("tie_type").none());
  sub.def("semantic", &semantic, nb::arg("tie_type").none());
  sub.def("default_name", &name, nb::arg("tie_type").none());
}
