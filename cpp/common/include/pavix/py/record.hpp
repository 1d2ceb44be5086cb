// The record engine: makes record classes (named fields in a fixed order, checked types,
// defaults, equality, repr, pickling, deep copy and the dataclass protocol) from tables.
//
// A table is written with the words below, for example
//
//   mutable_record("Data", {field("source", kStr),
//                           field("target", or_none(kStr), defaults_to_none()),
//                           field("plural", or_none(exactly("Plural")), defaults_to_none()),
//                           field("meta", exactly("Meta"), defaults_to_new("Meta")),
//                           field("comments", kList, defaults_to_empty_list())}),
//   frozen_record("TextNode", {field("value", kStr)}),
//
// Class names ("Plural", "Decimal", "TranslationStatus.UNKNOWN") are looked up in the
// namespace the class is built in (the public module's globals), so the enumerations and
// earlier records of that module are found by their names. Fields without a default come
// first. A frozen record cannot be assigned to and is hashable over its fields.
#pragma once

#include <Python.h>

#include <string>
#include <utility>
#include <vector>

namespace pavix::record {

// ---- what a field accepts ---------------------------------------------------------------

enum class Accepts {
  kStr,
  kInt,
  kFloat,  // also takes an int and stores it as a float
  kBool,
  kDict,
  kList,
  kTuple,
  kBytes,
  kAnything,
  kExactClass,      // instances of exactly the named class
  kClassOrSubclass  // instances of the named class or of a class derived from it
};

struct FieldType {
  Accepts accepts;
  const char* class_name = nullptr;  // for the two class kinds
  bool none_allowed = false;
};

inline constexpr FieldType kStr{Accepts::kStr};
inline constexpr FieldType kInt{Accepts::kInt};
inline constexpr FieldType kFloat{Accepts::kFloat};
inline constexpr FieldType kBool{Accepts::kBool};
inline constexpr FieldType kDict{Accepts::kDict};
inline constexpr FieldType kList{Accepts::kList};
inline constexpr FieldType kTuple{Accepts::kTuple};
inline constexpr FieldType kBytes{Accepts::kBytes};
inline constexpr FieldType kAnything{Accepts::kAnything};

constexpr FieldType exactly(const char* class_name) {
  return {Accepts::kExactClass, class_name};
}
constexpr FieldType instance_of(const char* class_name) {
  return {Accepts::kClassOrSubclass, class_name};
}
constexpr FieldType or_none(FieldType type) {
  type.none_allowed = true;
  return type;
}

// ---- what a field holds when the caller gives nothing ----------------------------------

enum class DefaultIs {
  kRequired,
  kNone,
  kFalse,
  kTrue,
  kInteger,
  kText,
  kEmptyTuple,
  kEmptyDict,    // a new dict per record
  kEmptyList,    // a new list per record
  kNewInstance,  // a new instance of the named class per record
  kNamedValue    // a dotted name, such as an enumeration member
};

struct FieldDefault {
  DefaultIs kind = DefaultIs::kRequired;
  const char* text = nullptr;  // the text, class name or dotted name
  long long integer = 0;
};

constexpr FieldDefault required() {
  return {};
}
constexpr FieldDefault defaults_to_none() {
  return {DefaultIs::kNone};
}
constexpr FieldDefault defaults_to(bool value) {
  return {value ? DefaultIs::kTrue : DefaultIs::kFalse};
}
constexpr FieldDefault defaults_to_integer(long long value) {
  return {DefaultIs::kInteger, nullptr, value};
}
constexpr FieldDefault defaults_to_text(const char* text) {
  return {DefaultIs::kText, text};
}
constexpr FieldDefault defaults_to_empty_tuple() {
  return {DefaultIs::kEmptyTuple};
}
constexpr FieldDefault defaults_to_empty_dict() {
  return {DefaultIs::kEmptyDict};
}
constexpr FieldDefault defaults_to_empty_list() {
  return {DefaultIs::kEmptyList};
}
constexpr FieldDefault defaults_to_new(const char* class_name) {
  return {DefaultIs::kNewInstance, class_name};
}
constexpr FieldDefault defaults_to_value_named(const char* dotted_name) {
  return {DefaultIs::kNamedValue, dotted_name};
}

// ---- tables -------------------------------------------------------------------------------

struct FieldDecl {
  const char* name;
  FieldType type;
  FieldDefault default_value;
};

constexpr FieldDecl field(const char* name, FieldType type,
                          FieldDefault default_value = required()) {
  return {name, type, default_value};
}

struct RecordDecl {
  const char* name;
  std::vector<FieldDecl> fields;
  bool frozen = false;
};

inline RecordDecl mutable_record(const char* name, std::vector<FieldDecl> fields) {
  return {name, std::move(fields), false};
}
inline RecordDecl frozen_record(const char* name, std::vector<FieldDecl> fields) {
  return {name, std::move(fields), true};
}

struct RecordTable {
  const char* module;  // the public module path the classes belong to
  std::vector<RecordDecl> records;
};

// Tables register themselves at load time of the extension that defines them.
struct TableRegistration {
  explicit TableRegistration(const RecordTable& table);
};

// Builds the record class `name` of the table registered for `module`, resolving type and
// default names in `namespace_dict`; `extras` (a dict or null) adds attributes such as
// methods and properties. Returns a new reference, or null with an exception set.
PyObject* build_registered(const char* module, PyObject* namespace_dict, const char* name,
                           PyObject* extras);

// True when `type` is a class made by this engine.
bool is_record_type(PyTypeObject* type);

// Field `index` of a record made by this engine (a borrowed reference), making a lazily
// defaulted field's fresh value first; null with an exception set for an unset field.
PyObject* record_field(PyObject* record, size_t index);

// Field `index` of a record made by this engine as a strong reference: the one way binding
// code reads a field, so a value stays alive while interpreter code runs. A lazily defaulted
// field gets its fresh value first; a field left unset (a record made by __new__ alone or
// restored from an incomplete state) raises TypeError "<Class> record has no value for
// field '<name>'". Null with an exception set on failure.
PyObject* checked_field(PyObject* record, size_t index);

// The raw field storage, for hot paths over records whose fields have no fresh defaults.
// Entries are borrowed and may be freed by any interpreter code that runs (a __str__, a
// __hash__): new binding code reads fields through checked_field instead.
// A null entry is a field with a fresh default not read yet (use record_field for those)
// or an unset field of a record restored from an incomplete state.
PyObject** record_slots(PyObject* record);

}  // namespace pavix::record
