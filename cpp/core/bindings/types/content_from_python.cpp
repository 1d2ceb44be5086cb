/*
 * Converts Python inline-content records into plain C++ structs that own their text. to_segment
 * reads the parts, then passes each codes entry to to_code, which in turn uses to_attributes for
 * the native form; one TextReader is handed down through the whole conversion. Records are checked
 * before their fields are read by position, so the position enums must follow the field order in
 * content_record_table.cpp. Enumeration members become C++ values through their index in a member
 * snapshot, which ties the member lists to the order of the C++ enums.
 */
#include "bindings/types/content_from_python.hpp"

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record_argument.hpp"

namespace pavix::types::bindings {
namespace {

using pavix::py::checked;
using pavix::py::current_members;
using pavix::py::current_value;
using pavix::py::expect_exact;
using pavix::py::read_field;

// Field positions of the records read here.
enum AttributeField { kAttributeNamespace, kAttributeName, kAttributeValue };
// The jump to 7 passes over alignment_id, text_offset and order, at positions 4 to 6 of
// InlineCode, which to_code does not read.
enum CodeField { kCodeId, kCodeKind, kCodeSemantic, kCodePairId, kCodeNative = 7 };
enum NativeField {
  kNativeSyntax,
  kNativeName,
  kNativeNamespace,
  kNativeAttributes,
  kPayload,
  kEquivalent
};
enum SegmentField { kSegmentParts, kSegmentCodes };

// Finds the member's index and casts it, so the third member of a list becomes the enumerator with
// value 2. Reordering either the C++ enum or its values array alone would silently map members to
// wrong values.
template <class Enum>
Enum member_value(const EnumMembers& members, nb::handle value, const char* expected) {
  // One snapshot serves both the class check and the lookup, so the two cannot see different
  // versions of the enumeration.
  const auto snapshot = current_members(members);
  expect_exact(value.ptr(), snapshot->cls.get(), expected);
  // Enumerations are closed and their members unique, so an exact instance is found.
  const auto index = snapshot->index_of(value.ptr());
  if (!index) pavix::py::throw_expected(expected, value.ptr());
  return static_cast<Enum>(*index);
}

}  // namespace

TagSyntax to_syntax(nb::handle value) {
  return member_value<TagSyntax>(kSyntaxMembers, value, "pavix.types.content.TagSyntax");
}

UnsupportedPolicy to_policy(nb::handle value) {
  return member_value<UnsupportedPolicy>(kPolicyMembers, value,
                                         "pavix.types.content.UnsupportedTagPolicy");
}

// Keeps the tuple's order and any duplicate names. An empty tuple gives an empty vector, and the
// first item that is not a TagAttribute ends the conversion with an error.
std::vector<Attribute> to_attributes(TextReader& reader, nb::handle attributes) {
  const nb::object sequence = pavix::py::fast_sequence(attributes, "tuple");
  const nb::object tag_attribute = current_value(kTagAttribute);
  const Py_ssize_t n = PySequence_Fast_GET_SIZE(sequence.ptr());
  std::vector<Attribute> out;
  out.reserve(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    // PySequence_Fast_GET_ITEM returns a borrowed pointer; the strong reference keeps the item
    // alive while its three fields are read.
    const nb::object item = nb::borrow(PySequence_Fast_GET_ITEM(sequence.ptr(), i));
    pavix::py::expect_record(item.ptr(), tag_attribute.ptr(), "pavix.types.content.TagAttribute");
    Attribute attribute;
    if (auto ns = reader.optional_text(read_field(item, kAttributeNamespace)))
      attribute.ns = std::string(*ns);
    attribute.name = reader.text(read_field(item, kAttributeName));
    attribute.value = reader.text(read_field(item, kAttributeValue));
    out.push_back(std::move(attribute));
  }
  return out;
}

// Code that also needs the alignment id, text offset or order has to read them from the record,
// because the C++ result does not receive them here.
InlineCode to_code(TextReader& reader, nb::handle code) {
  pavix::py::expect_record(code.ptr(), current_value(kInlineCode).ptr(),
                           "pavix.types.content.InlineCode");
  const auto kinds = current_members(kKindMembers);
  const auto semantics = current_members(kSemanticMembers);
  const auto syntaxes = current_members(kSyntaxMembers);
  // The record's own checks made these fields members of the enumerations, unless a class
  // was replaced in its module since the record was made.
  auto index_in = [](const EnumMembers::Snapshot& members, const nb::object& value) {
    const auto index = members.index_of(value.ptr());
    if (!index) pavix::throw_error(pavix::ErrorCode::unknown_enumeration_member);
    return *index;
  };
  InlineCode out;
  out.id = reader.text(read_field(code, kCodeId));
  out.kind = static_cast<CodeKind>(index_in(*kinds, read_field(code, kCodeKind)));
  out.semantic = static_cast<Semantic>(index_in(*semantics, read_field(code, kCodeSemantic)));
  if (auto pair = reader.optional_text(read_field(code, kCodePairId)))
    out.pair_id = std::string(*pair);
  // Held in a local because the six reads below all go through this object.
  const nb::object native = read_field(code, kCodeNative);
  pavix::py::expect_record(native.ptr(), kNativeCode, "native: pavix.types.content.NativeCode");
  out.native.syntax =
      static_cast<TagSyntax>(index_in(*syntaxes, read_field(native, kNativeSyntax)));
  out.native.name = reader.text(read_field(native, kNativeName));
  if (auto ns = reader.optional_text(read_field(native, kNativeNamespace)))
    out.native.ns = std::string(*ns);
  out.native.attributes = to_attributes(reader, read_field(native, kNativeAttributes));
  if (auto payload = reader.optional_text(read_field(native, kPayload)))
    out.native.payload = std::string(*payload);
  if (auto equivalent = reader.optional_text(read_field(native, kEquivalent)))
    out.native.equivalent_text = std::string(*equivalent);
  return out;
}

// Parts and codes are converted independently, and a reference is not matched against the codes
// here. read_legacy, in contrast, passes its finished model to validate.
Segment to_segment(nb::handle segment) {
  pavix::py::expect_record(segment.ptr(), current_value(kSegment).ptr(),
                           "pavix.types.content.Segment");
  const nb::object text_part = current_value(kTextPart);
  const nb::object code_part = current_value(kCodePart);
  TextReader reader;
  Segment out;
  // Private copies: the record's list and dict can change while a key's hook runs.
  const nb::tuple parts = pavix::py::sequence_snapshot(read_field(segment, kSegmentParts), "list");
  out.parts.reserve(parts.size());
  for (nb::handle part : parts) {
    const PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(part.ptr()));
    // The type is compared by identity, so an instance of a subclass of TextPart or CodePart is
    // rejected too.
    if (type != text_part.ptr() && type != code_part.ptr())
      pavix::py::throw_expected(kSegmentPart, part.ptr());
    const bool is_code = type == code_part.ptr();
    // Field 0 is the text of a TextPart and the reference of a CodePart, so one read serves both
    // and is_code tells them apart.
    out.parts.push_back({is_code, std::string(reader.text(read_field(part, 0)))});
  }
  const nb::tuple codes = pavix::py::dict_items_snapshot(read_field(segment, kSegmentCodes));
  out.codes.reserve(codes.size());
  for (nb::handle item : codes) {
    const std::string_view ref = reader.text(PyTuple_GET_ITEM(item.ptr(), 0));
    out.codes.emplace_back(std::string(ref), to_code(reader, PyTuple_GET_ITEM(item.ptr(), 1)));
  }
  return out;
}

}  // namespace pavix::types::bindings
