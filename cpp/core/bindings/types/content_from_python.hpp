// Reading the interpreter's inline-content records into the plain C++ model, and the public
// classes and enumeration members the binding files of this folder build records with.
#pragma once

#include <nanobind/nanobind.h>

#include <iterator>
#include <vector>

#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/text.hpp"
#include "types/inline_content.hpp"

namespace pavix::types::bindings {

namespace nb = nanobind;
using pavix::py::EnumMembers;
using pavix::py::ModuleAttribute;
using pavix::py::TextReader;

inline const ::pavix::py::ModuleAttribute& kTextPart =
    ::pavix::py::model_class(::pavix::py::ModelClass::text_part);
inline const ::pavix::py::ModuleAttribute& kCodePart =
    ::pavix::py::model_class(::pavix::py::ModelClass::code_part);
inline const ::pavix::py::ModuleAttribute& kTieData =
    ::pavix::py::model_class(::pavix::py::ModelClass::tie_data);
inline const ::pavix::py::ModuleAttribute& kTieType =
    ::pavix::py::model_class(::pavix::py::ModelClass::tie_type);
inline const ModuleAttribute kSegment{"pavix._types.content", "Segment"};
inline const ModuleAttribute kInlineCode{"pavix._types.content", "InlineCode"};
inline const ModuleAttribute kNativeCode{"pavix._types.content", "NativeCode"};
inline const ModuleAttribute kTagAttribute{"pavix._types.content", "TagAttribute"};

template <size_t N>
std::vector<std::string_view> values_of(const std::string_view (&values)[N]) {
  return {std::begin(values), std::end(values)};
}

// Members in the order of the C++ enums TagSyntax, CodeKind, Semantic, UnsupportedPolicy.
inline const EnumMembers kSyntaxMembers{"pavix._types.content", "TagSyntax",
                                        values_of(kSyntaxValues)};
inline const EnumMembers kKindMembers{"pavix._types.content", "InlineCodeKind",
                                      values_of(kKindValues)};
inline const EnumMembers kSemanticMembers{"pavix._types.content", "InlineSemantic",
                                          values_of(kSemanticValues)};
inline const EnumMembers kPolicyMembers{"pavix._types.content", "UnsupportedTagPolicy",
                                        values_of(kPolicyValues)};

// The expected type of a segment part, as type errors name it.
inline constexpr const char* kSegmentPart =
    "union[pavix.data.structure.TextPart, pavix.data.structure.CodePart]";

// The C++ value of an enumeration member, raising the package's TypeError for anything
// that is not exactly a member of the enumeration the module holds now.
TagSyntax to_syntax(nb::handle value);
UnsupportedPolicy to_policy(nb::handle value);

InlineCode to_code(TextReader& reader, nb::handle code);
std::vector<Attribute> to_attributes(TextReader& reader, nb::handle attributes);
Segment to_segment(nb::handle segment);

// The model of the segment that pavix.types.content.segment_from_legacy builds from a legacy
// text, part list and tag map whose codes were read from `syntax`, with the same checks and
// errors, without making its records: validated codes, or the text alone when there are no
// parts or the parts do not reproduce the text. Defined beside segment_from_legacy.
Segment legacy_segment(nb::handle text, nb::handle parts, nb::handle tag_map, TagSyntax syntax);

}  // namespace pavix::types::bindings
