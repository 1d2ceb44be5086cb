// The record engine: makes record classes (named fields in a fixed order, checked types,
// defaults, equality, repr, pickling, deep copy and the dataclass protocol) from tables.
//
// A table row names a field, its declared type and its default:
//   type     "str", "int", "float", "bool", "dict", "list", "tuple", "bytes", "any",
//            "@Name" (exactly that class), "~Name" (that class or a subclass), alternatives
//            joined by " | ", "None" among them for optional fields. Names are looked up in
//            the namespace the class is built in (the public module's globals), so the
//            enumerations and earlier records of that module are found by their names.
//            "float" also takes an int and stores it as a float.
//   default  nullptr (required), "None", "{}", "[]", "()", a quoted text ('0.1'), an integer,
//            "True"/"False", "new Name" (a fresh instance of Name per construction) or a
//            dotted name resolved in the namespace (TranslationStatus.UNKNOWN).
#pragma once

#include <Python.h>

#include <string>
#include <vector>

namespace pavix::record {

struct FieldDecl {
  const char* name;
  const char* type;
  const char* default_value = nullptr;  // nullptr: required
  const char* expected = nullptr;       // message text for a rejected value; derived if null
};

struct RecordDecl {
  const char* name;
  std::vector<FieldDecl> fields;
  bool frozen = false;
};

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
