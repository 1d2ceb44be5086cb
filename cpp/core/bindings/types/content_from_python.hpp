// Conversion between the interpreter's inline-content records and the plain C++ model.
// Used only by the binding files of this folder.
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/inline_content.hpp"

namespace pavix::content::py {

namespace nb = nanobind;

// The classes and enumeration members of the public modules, imported on first use.
struct ContentClasses {
  PyObject* text_part;
  PyObject* code_part;
  PyObject* tie_data;
  PyObject* tie_type;
  PyObject* segment;
  PyObject* inline_code;
  PyObject* native_code;
  PyObject* tag_attribute;
  PyObject* tag_syntax;
  PyObject* code_kind;
  PyObject* semantic;
  PyObject* policy;
  PyObject* syntax_members[std::size(kSyntaxValues)];
  PyObject* kind_members[std::size(kKindValues)];
  PyObject* semantic_members[std::size(kSemanticValues)];
  PyObject* policy_members[std::size(kPolicyValues)];
};

const ContentClasses& classes();

// Raises the package's type error unless `value` is exactly of class `cls`.
void expect_exact(PyObject* value, PyObject* cls, const char* expected);

// UTF-8 of a text; texts with lone surrogates are encoded with them (surrogatepass), so
// nothing is lost. Views stay valid while the reader and the text live.
class Utf8Reader {
 public:
  std::string_view view(PyObject* text);
  std::string_view text(PyObject* value, const char* expected = "str");
  std::optional<std::string_view> optional_text(PyObject* value);

 private:
  std::vector<nb::object> keep_;
};

nb::str make_text(std::string_view utf8);

// A record field by position; raises AttributeError for a field a broken state left unset.
PyObject* field(PyObject* record, size_t index, const char* name);

TagSyntax to_syntax(nb::handle value);
UnsupportedPolicy to_policy(nb::handle value);

InlineCode to_code(Utf8Reader& reader, PyObject* code);
std::vector<Attribute> to_attributes(Utf8Reader& reader, PyObject* attributes);
Segment to_segment(nb::handle segment);

}  // namespace pavix::content::py
