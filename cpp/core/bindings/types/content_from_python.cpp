// Reading the interpreter's records into the plain C++ model (see content_py.hpp).
#include "bindings/types/content_from_python.hpp"

#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::content::py {
namespace {

constexpr const char* kSegmentPart =
    "union[pavix.data.structure.TextPart, pavix.data.structure.CodePart]";

PyObject* attribute_of(PyObject* module, const char* name) {
  PyObject* value = PyObject_GetAttrString(module, name);
  if (!value) throw nb::python_error();
  return value;  // kept for the life of the process, like the module
}

PyObject* import(const char* name) {
  PyObject* module = PyImport_ImportModule(name);
  if (!module) throw nb::python_error();
  return module;
}

template <size_t N>
void load_members(PyObject* enumeration, const std::string_view (&values)[N], PyObject* (&out)[N]) {
  for (size_t i = 0; i < N; ++i) {
    nb::str value(values[i].data(), values[i].size());
    out[i] = PyObject_CallOneArg(enumeration, value.ptr());
    if (!out[i]) throw nb::python_error();
  }
}

ContentClasses load() {
  ContentClasses c{};
  PyObject* structure = import("pavix.data.structure");
  PyObject* tag_types = import("pavix.data.tag_types");
  PyObject* content = import("pavix.types.content");
  c.text_part = attribute_of(structure, "TextPart");
  c.code_part = attribute_of(structure, "CodePart");
  c.tie_data = attribute_of(tag_types, "TieData");
  c.tie_type = attribute_of(tag_types, "TieType");
  c.segment = attribute_of(content, "Segment");
  c.inline_code = attribute_of(content, "InlineCode");
  c.native_code = attribute_of(content, "NativeCode");
  c.tag_attribute = attribute_of(content, "TagAttribute");
  c.tag_syntax = attribute_of(content, "TagSyntax");
  c.code_kind = attribute_of(content, "InlineCodeKind");
  c.semantic = attribute_of(content, "InlineSemantic");
  c.policy = attribute_of(content, "UnsupportedTagPolicy");
  load_members(c.tag_syntax, kSyntaxValues, c.syntax_members);
  load_members(c.code_kind, kKindValues, c.kind_members);
  load_members(c.semantic, kSemanticValues, c.semantic_members);
  load_members(c.policy, kPolicyValues, c.policy_members);
  return c;
}

template <size_t N>
size_t member_index(PyObject* value, PyObject* const (&members)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (members[i] == value) return i;
  // Enumerations are closed and members unique, so an exact instance is always found.
  throw nb::type_error("unknown enumeration member");
}

}  // namespace

const ContentClasses& classes() {
  // Built under the interpreter lock on first use; the modules stay loaded for good.
  static ContentClasses* loaded = nullptr;
  if (!loaded) loaded = new ContentClasses(load());
  return *loaded;
}

void expect_exact(PyObject* value, PyObject* cls, const char* expected) {
  if (reinterpret_cast<PyObject*>(Py_TYPE(value)) == cls) return;
  pavix::py::raise_expected(expected, value);
  throw nb::python_error();
}

std::string_view Utf8Reader::view(PyObject* text) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(text, &size))
    return {data, static_cast<size_t>(size)};
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw nb::python_error();
  PyErr_Clear();
  PyObject* bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
  if (!bytes) throw nb::python_error();
  keep_.push_back(nb::steal(bytes));
  return {PyBytes_AS_STRING(bytes), static_cast<size_t>(PyBytes_GET_SIZE(bytes))};
}

std::string_view Utf8Reader::text(PyObject* value, const char* expected) {
  if (!PyUnicode_Check(value)) {
    pavix::py::raise_expected(expected, value);
    throw nb::python_error();
  }
  return view(value);
}

std::optional<std::string_view> Utf8Reader::optional_text(PyObject* value) {
  if (value == Py_None) return std::nullopt;
  return text(value, "str or None");
}

nb::str make_text(std::string_view utf8) {
  PyObject* text =
      PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "surrogatepass");
  if (!text) throw nb::python_error();
  return nb::steal<nb::str>(text);
}

PyObject* field(PyObject* record, size_t index, const char* /*name*/) {
  PyObject* value = pavix::record::record_field(record, index);
  if (!value) throw nb::python_error();
  return value;
}

TagSyntax to_syntax(nb::handle value) {
  expect_exact(value.ptr(), classes().tag_syntax, "pavix.types.content.TagSyntax");
  return static_cast<TagSyntax>(member_index(value.ptr(), classes().syntax_members));
}

UnsupportedPolicy to_policy(nb::handle value) {
  expect_exact(value.ptr(), classes().policy, "pavix.types.content.UnsupportedTagPolicy");
  return static_cast<UnsupportedPolicy>(member_index(value.ptr(), classes().policy_members));
}

std::vector<Attribute> to_attributes(Utf8Reader& reader, PyObject* attributes) {
  nb::object sequence = nb::steal(PySequence_Fast(attributes, "sequence object expected"));
  if (!sequence.is_valid()) throw nb::python_error();
  const Py_ssize_t n = PySequence_Fast_GET_SIZE(sequence.ptr());
  PyObject** items = PySequence_Fast_ITEMS(sequence.ptr());
  std::vector<Attribute> out;
  out.reserve(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* item = items[i];
    expect_exact(item, classes().tag_attribute, "pavix.types.content.TagAttribute");
    Attribute attribute;
    if (auto ns = reader.optional_text(field(item, 0, "namespace")))
      attribute.ns = std::string(*ns);
    attribute.name = reader.text(field(item, 1, "name"));
    attribute.value = reader.text(field(item, 2, "value"));
    out.push_back(std::move(attribute));
  }
  return out;
}

InlineCode to_code(Utf8Reader& reader, PyObject* code) {
  const ContentClasses& c = classes();
  expect_exact(code, c.inline_code, "pavix.types.content.InlineCode");
  InlineCode out;
  out.id = reader.text(field(code, 0, "id"));
  out.kind = static_cast<CodeKind>(member_index(field(code, 1, "kind"), c.kind_members));
  out.semantic =
      static_cast<Semantic>(member_index(field(code, 2, "semantic"), c.semantic_members));
  if (auto pair = reader.optional_text(field(code, 3, "pair_id"))) out.pair_id = std::string(*pair);
  PyObject* native = field(code, 7, "native");
  out.native.syntax =
      static_cast<TagSyntax>(member_index(field(native, 0, "syntax"), c.syntax_members));
  out.native.name = reader.text(field(native, 1, "name"));
  if (auto ns = reader.optional_text(field(native, 2, "namespace")))
    out.native.ns = std::string(*ns);
  out.native.attributes = to_attributes(reader, field(native, 3, "attributes"));
  if (auto payload = reader.optional_text(field(native, 4, "payload")))
    out.native.payload = std::string(*payload);
  if (auto equivalent = reader.optional_text(field(native, 5, "equivalent_text")))
    out.native.equivalent_text = std::string(*equivalent);
  return out;
}

Segment to_segment(nb::handle segment) {
  const ContentClasses& c = classes();
  expect_exact(segment.ptr(), c.segment, "pavix.types.content.Segment");
  Utf8Reader reader;
  Segment out;
  PyObject* parts = field(segment.ptr(), 0, "parts");
  const Py_ssize_t n = PyList_GET_SIZE(parts);
  out.parts.reserve(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* part = PyList_GET_ITEM(parts, i);
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(part));
    if (type != c.text_part && type != c.code_part) {
      pavix::py::raise_expected(kSegmentPart, part);
      throw nb::python_error();
    }
    const bool is_code = type == c.code_part;
    out.parts.push_back(
        {is_code, std::string(reader.text(field(part, 0, is_code ? "ref" : "value")))});
  }
  PyObject* codes = field(segment.ptr(), 1, "codes");
  out.codes.reserve(static_cast<size_t>(PyDict_GET_SIZE(codes)));
  PyObject *key, *value;
  Py_ssize_t pos = 0;
  while (PyDict_Next(codes, &pos, &key, &value))
    out.codes.emplace_back(std::string(reader.text(key)), to_code(reader, value));
  return out;
}

}  // namespace pavix::content::py
