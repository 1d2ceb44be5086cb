#include "placeholder_results.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/short_str_cache.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/unit_conversion.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

namespace ph = placeholder;
using py::Ref;

PyObject* checked(PyObject* object) {
  if (!object) pavix::py::throw_pending();
  return object;
}

// The result records and enumerations of pavix.placeholders. Members are found by value, in
// the engine's order, so the two tables are checked against each other rather than assumed.
// The occurrence class is read from the module at each call, so a class put in its place is
// called; the other results are made with the classes the module built, reached through the
// record registry of the core extension.
const py::ModuleAttribute kOccurrence{"pavix.placeholders", "PlaceholderOccurrence"};
constinit const record::RegisteredClass kProjection{"pavix.placeholders", "PlaceholderProjection"};
constinit const record::RegisteredClass kCanonical{"pavix.placeholders",
                                                   "CanonicalPlaceholderText"};
constinit const record::RegisteredClass kReformed{"pavix.placeholders", "ReformedTarget"};

template <class Enum, std::size_t N>
std::vector<std::string_view> names_of(std::string_view (*name)(Enum)) {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < N; ++i) names.push_back(name(static_cast<Enum>(i)));
  return names;
}

const py::EnumMembers& syntaxes() {
  static const py::EnumMembers members(
      "pavix.placeholders", "PlaceholderSyntax",
      names_of<ph::PlaceholderSyntax, ph::kSyntaxCount>(&ph::syntax_name));
  return members;
}

const py::EnumMembers& roles() {
  static const py::EnumMembers members(
      "pavix.placeholders", "PlaceholderRole",
      names_of<ph::PlaceholderRole, ph::kRoleCount>(&ph::role_name));
  return members;
}

const py::EnumMembers& value_types() {
  static const py::EnumMembers members(
      "pavix.placeholders", "PlaceholderValueType",
      names_of<ph::PlaceholderValueType, ph::kValueTypeCount>(&ph::value_type_name));
  return members;
}

PyObject* new_str(std::string_view text) {
  return checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

PyObject* new_index(std::size_t value) {
  return checked(PyLong_FromSize_t(value));
}

PyObject* new_optional_index(const std::optional<std::size_t>& value) {
  return value ? new_index(*value) : Py_NewRef(Py_None);
}

// PlaceholderOccurrence filled without a call when the module holds the package's class
// (every field value below is made here, of its field's type).
const record::NativeFields kOccurrenceFields{
    "PlaceholderOccurrence",
    {"syntax", "role", "value_type", "key", "start_byte", "end_byte", "key_start_byte",
     "key_end_byte", "original_text"}};

// Calls the class with the owned arguments, which it consumes.
template <std::size_t N>
nb::object call_with(const record::RegisteredClass& record_class, std::array<Ref, N>& arguments) {
  const Ref cls(checked(record_class.get()));
  std::array<PyObject*, N> raw;
  for (std::size_t i = 0; i < N; ++i) raw[i] = arguments[i].get();
  return nb::steal(checked(PyObject_Vectorcall(cls.get(), raw.data(), N, nullptr)));
}

// The fields of one occurrence in record order; the enumeration fields as given.
std::array<Ref, 9> occurrence_fields(const ph::PlaceholderOccurrence& found, Ref syntax, Ref role,
                                     Ref value_type) {
  std::array<Ref, 9> fields;
  fields[0] = std::move(syntax);
  fields[1] = std::move(role);
  fields[2] = std::move(value_type);
  fields[3] = Ref(checked(py::short_str(found.key)));
  fields[4] = Ref(new_index(found.start_byte));
  fields[5] = Ref(new_index(found.end_byte));
  fields[6] = Ref(new_optional_index(found.key_start_byte));
  fields[7] = Ref(new_optional_index(found.key_end_byte));
  fields[8] = Ref(checked(py::short_str(found.original_text)));
  return fields;
}

// Sets the items of `out` to the records of `found`: filled natively when `fill` (the module
// holds the package's class), else by calling `record`.
void fill_occurrences(PyObject* out, const std::vector<ph::PlaceholderOccurrence>& found,
                      PyObject* record, bool fill, const py::EnumMembers::Snapshot& syntax,
                      const py::EnumMembers::Snapshot& role,
                      const py::EnumMembers::Snapshot& value_type) {
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& occurrence = found[i];
    // Made straight into the field array: a detect call builds one or two of these per text,
    // so every move and check of a field shows.
    std::array<PyObject*, 9> values{
        Py_NewRef(syntax.member(static_cast<std::size_t>(occurrence.syntax))),
        Py_NewRef(role.member(static_cast<std::size_t>(occurrence.role))),
        Py_NewRef(value_type.member(static_cast<std::size_t>(occurrence.value_type))),
        py::short_str(occurrence.key),
        PyLong_FromSize_t(occurrence.start_byte),
        PyLong_FromSize_t(occurrence.end_byte),
        occurrence.key_start_byte ? PyLong_FromSize_t(*occurrence.key_start_byte)
                                  : Py_NewRef(Py_None),
        occurrence.key_end_byte ? PyLong_FromSize_t(*occurrence.key_end_byte) : Py_NewRef(Py_None),
        py::short_str(occurrence.original_text)};
    bool complete = true;
    for (PyObject* value : values) complete = complete && value != nullptr;
    PyObject* made = nullptr;
    if (!complete) {
      for (PyObject* value : values) Py_XDECREF(value);
    } else if (fill) {
      made = kOccurrenceFields.build(record, values.data(), (1u << values.size()) - 1);
    } else {
      made = PyObject_Vectorcall(record, values.data(), values.size(), nullptr);
      for (PyObject* value : values) Py_DECREF(value);
    }
    PyTuple_SET_ITEM(out, static_cast<Py_ssize_t>(i), checked(made));
  }
}

nb::object tag_map_of(const ph::Projection& projection) {
  const DataModelClasses classes = load_data_classes();
  return nb::steal(checked(build_tag_map(classes, projection.tag_map)));
}

nb::object parts_of(const ph::Projection& projection) {
  const DataModelClasses classes = load_data_classes();
  return nb::steal(checked(build_parts(classes, projection.parts)));
}

}  // namespace

nb::object occurrence_records(const std::vector<ph::PlaceholderOccurrence>& found) {
  Ref out(checked(PyTuple_New(static_cast<Py_ssize_t>(found.size()))));
  if (found.empty()) return nb::steal(out.release());
  const nb::object record = py::current_value(kOccurrence);
  const bool fill = kOccurrenceFields.fits(record.ptr());
  // Once the members are known, a call that fills records runs no interpreter code, so it
  // reads them without sharing a snapshot; otherwise each is held while the class is called.
  const py::EnumMembers::Snapshot* syntax = syntaxes().peek();
  const py::EnumMembers::Snapshot* role = roles().peek();
  const py::EnumMembers::Snapshot* value_type = value_types().peek();
  if (fill && syntax && role && value_type) {
    fill_occurrences(out.get(), found, record.ptr(), true, *syntax, *role, *value_type);
  } else {
    const auto held_syntax = py::current_members(syntaxes());
    const auto held_role = py::current_members(roles());
    const auto held_value_type = py::current_members(value_types());
    fill_occurrences(out.get(), found, record.ptr(), fill, *held_syntax, *held_role,
                     *held_value_type);
  }
  return nb::steal(out.release());
}

nb::object occurrence_tuples(const std::vector<ph::PlaceholderOccurrence>& found) {
  Ref out(checked(PyList_New(static_cast<Py_ssize_t>(found.size()))));
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& occurrence = found[i];
    auto fields = occurrence_fields(occurrence, Ref(new_str(ph::syntax_name(occurrence.syntax))),
                                    Ref(new_str(ph::role_name(occurrence.role))),
                                    Ref(new_str(ph::value_type_name(occurrence.value_type))));
    PyObject* tuple = checked(PyTuple_New(9));
    for (std::size_t f = 0; f < fields.size(); ++f) {
      PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(f), fields[f].release());
    }
    PyList_SET_ITEM(out.get(), static_cast<Py_ssize_t>(i), tuple);
  }
  return nb::steal(out.release());
}

nb::object projection_record(const ph::Projection& projection) {
  std::array<Ref, 4> fields{
      Ref(new_str(projection.text)), Ref(tag_map_of(projection).release().ptr()),
      Ref(parts_of(projection).release().ptr()), Ref(new_str(projection.token_prefix))};
  return call_with(kProjection, fields);
}

nb::object projection_tuple(const ph::Projection& projection) {
  return nb::make_tuple(py::to_str(projection.text), tag_map_of(projection), parts_of(projection),
                        py::to_str(projection.token_prefix));
}

nb::object canonical_record(const ph::CanonicalText& canonical) {
  std::array<Ref, 2> fields{Ref(new_str(canonical.text)), Ref(new_str(canonical.signature))};
  return call_with(kCanonical, fields);
}

nb::object canonical_tuple(const ph::CanonicalText& canonical) {
  return nb::make_tuple(py::to_str(canonical.text), py::to_str(canonical.signature));
}

nb::object reformed_record(const ph::ReformedText& reformed) {
  std::array<Ref, 3> fields{Ref(new_str(reformed.text)),
                            Ref(Py_NewRef(reformed.changed ? Py_True : Py_False)),
                            Ref(new_str(reformed.signature))};
  return call_with(kReformed, fields);
}

nb::object reformed_tuple(const ph::ReformedText& reformed) {
  return nb::make_tuple(py::to_str(reformed.text), reformed.changed,
                        py::to_str(reformed.signature));
}

}  // namespace pavix::nativeformat
