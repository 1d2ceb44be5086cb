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

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
  bool deferrable = false;  // see made_on_first_read()
};

constexpr FieldDecl field(const char* name, FieldType type,
                          FieldDefault default_value = required()) {
  return {name, type, default_value};
}

// A field whose value native builders may leave for its first read to make (a DeferredValue,
// see NativeFields::build). The field is read through a getter, like the lazily defaulted
// ones, so the value is made before anyone sees it.
constexpr FieldDecl made_on_first_read(FieldDecl declared) {
  declared.deferrable = true;
  return declared;
}

struct RecordDecl {
  const char* name;
  std::vector<FieldDecl> fields;
  bool frozen = false;
  bool keeps_note = false;  // see with_note()
};

inline RecordDecl mutable_record(const char* name, std::vector<FieldDecl> fields) {
  return {name, std::move(fields), false};
}
inline RecordDecl frozen_record(const char* name, std::vector<FieldDecl> fields) {
  return {name, std::move(fields), true};
}

// A record that carries, beside its fields, one value no field shows: what the package knows
// of where the record came from (the files a document was read from, which a write must not
// replace). It takes no part in equality, repr, hashing, pickling or copying: a copy is a
// record of the caller's own. Only record_note and set_record_note read and set it.
inline RecordDecl with_note(RecordDecl declared) {
  declared.keeps_note = true;
  return declared;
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

// A class of a registered table as its module last built it, for binding code that makes
// such records: found once, and followed when the module builds the class again. The copy
// of the engine that has the module's table keeps the classes; any other copy (the
// native-format extension's) asks the core extension's through its capsule. Declare
// instances as statics.
class RegisteredClass {
 public:
  constexpr RegisteredClass(const char* module, const char* name) : module_(module), name_(name) {}

  // A new reference to the class. The module is imported first when it has not built the
  // class yet; null with LookupError set when it does not build it, or with the exception
  // of the import (of the module, or of the core extension).
  PyObject* get() const;

 private:
  const char* module_;
  const char* name_;
  mutable PyObject* const* kept_ = nullptr;  // where the registry holds the class
};

// True when `type` is a class made by this copy of the engine.
bool is_record_type(PyTypeObject* type);

// True when `object` is a record of a class the engine made, whichever copy of the engine
// asks (the classes are made by the core extension's copy).
bool is_record(PyObject* object);

// Field `index` of a record made by this engine (a borrowed reference), making a lazily
// defaulted field's fresh value first; null with an exception set for an unset field, and
// with TypeError for anything but a record that has such a field.
PyObject* record_field(PyObject* record, size_t index);

// Field `index` of a record made by this engine as a strong reference: the one way binding
// code reads a field, so a value stays alive while interpreter code runs. A lazily defaulted
// field gets its fresh value first; a field left unset (a record made by __new__ alone or
// restored from an incomplete state) raises TypeError "<Class> record has no value for
// field '<name>'", and anything but a record that has such a field raises TypeError. Null
// with an exception set on failure. Binding code checks the class first (see
// record_argument.hpp), which names the argument.
PyObject* checked_field(PyObject* record, size_t index);

// The raw field storage, for hot paths over records whose fields have no fresh defaults.
// Entries are borrowed and may be freed by any interpreter code that runs (a __str__, a
// __hash__): new binding code reads fields through checked_field instead.
// A null entry is a field with a fresh default not read yet (use record_field for those)
// or an unset field of a record restored from an incomplete state.
PyObject** record_slots(PyObject* record);

// The note of `record` (a borrowed reference), or null when it has none, is of a class without
// one or is no record; never sets an exception.
PyObject* record_note(PyObject* record);

// Sets the note of `record`, a record of a class declared with_note, to `note`: a tuple of
// str, which can take part in no reference cycle (so the cycle collector may leave the record
// out as before). False with TypeError for anything else.
bool set_record_note(PyObject* record, PyObject* note);

// ---- values made on first read ----------------------------------------------------------
//
// The head of an object a native builder stores in a field declared made_on_first_read, in
// place of a value it can make later from a compact native form (the inline codes of a unit,
// which most callers never read). Readers never see it: the first read of the field by any
// road (attribute, record_field, checked_field, NativeFields::places, equality, repr,
// pickling, copying) calls `make` and stores what it returns. `make` returns a new reference
// to the field's value, or null with an exception set; it may be called more than once for
// one object (several fields may hold it) and must give equal values each time. The object
// holds no interpreter references (the collector never sees it): its type is a plain,
// non-collected type of the extension that makes it, whose instances start with this head.
//
// A deferred text (a `str` field's value kept as UTF-8) also has `utf8`, which views the text
// where it lies (true, `out` set) so that native readers need not make it; false when the text
// must be made to be read (it may hold lone surrogates). Null for any other value.
//
// The two are the value's kind, one static table per kind, so that a value costs one pointer
// for them: a document holds such a value for nearly every unit.
struct DeferredKind {
  PyObject* (*make)(PyObject* self);
  bool (*utf8)(PyObject* self, std::string_view* out);
};
struct DeferredValue {
  PyObject_HEAD const DeferredKind* kind;

  PyObject* make() { return kind->make(reinterpret_cast<PyObject*>(this)); }
};

// The value `value` (a DeferredValue) makes: a new reference, or null with an exception set.
inline PyObject* make_deferred_value(PyObject* value) {
  return reinterpret_cast<DeferredValue*>(value)->make();
}

// For a reader that met `value` in a field marked deferred (Places::deferred): its text as
// UTF-8, viewed in it (valid while it lives); none when it is no deferred text or must be made.
inline std::optional<std::string_view> deferred_utf8(PyObject* value) {
  const DeferredKind* kind = reinterpret_cast<DeferredValue*>(value)->kind;
  std::string_view out;
  if (kind->utf8 && kind->utf8(value, &out)) return out;
  return std::nullopt;
}

// Whether `value`, met in a field marked deferred, is a deferred text.
inline bool is_deferred_text(PyObject* value) {
  return reinterpret_cast<DeferredValue*>(value)->kind->utf8 != nullptr;
}

// ---- native access: binding code building and reading records without the class call ----
//
// Readers build millions of records and writers read millions; a keyword call checks every
// value and an attribute lookup searches the class, both for values the binding already
// knows the type of. NativeFields names the fields one binding sets or reads, finds them in a
// record class once, and then fills or reads the record's storage directly.
//
// The classes are made by the core extension's copy of this engine, and every extension
// reaches that copy through a capsule of `pavix.pavixcore.records` (see engine_capsule), so
// the classes are recognised, built and read by the code that made them.
//
// CONTRACT of build(): only binding code calls it, and only with values it made itself, each
// of a type its field stores: a `str` for a str field, an `int` for an int field, a `float`
// (never an int) for a float field, a `bool` for a bool field, a dict / list / tuple / bytes
// for those fields, None only where the field allows None. These are not checked: a value
// outside its field's type makes a record that no Python call could make, and equality,
// pickling and the writers would meet it later. Values that come from user code (arguments,
// a caller's dict or object) go through the class call, which checks them. Values of class
// fields (records, enumeration members) are checked as a call checks them, since binding
// code makes them with whatever class the module holds; that costs a pointer comparison.
class NativeFields {
 public:
  // The record class's name (its __qualname__) and the field names in the binding's order:
  // distinct, at most kMaxNativeFields. A class of another name never fits, so a replaced
  // class that happens to be another record class is called, not filled.
  static constexpr std::size_t kMaxNativeFields = 32;
  NativeFields(const char* class_name, std::vector<const char*> names);

  std::size_t size() const { return names_.size(); }
  const char* name(std::size_t index) const { return names_[index]; }

  // True when `cls` is a record class of the engine of this name with a field of every name.
  // The answer for the last fitting class is kept, so a batch pays the search once; any
  // other object (a class a test or a program put in its place) gives false, and the binding
  // calls it instead.
  bool fits(PyObject* cls) const;

  // A new record of `cls` (fits(cls) must hold): field names[i] takes over values[i] where
  // bit i of `given` is set (a new reference, never null, stolen on failure too); every other
  // field takes the default a call omitting it would give (a fresh container or record stays
  // lazy, made on first read). Null with an exception set when memory runs out, a default
  // cannot be made, or a field without default is not given (the TypeError of the call).
  //
  // Bit i of `shared` marks values[i] as a dict that other records hold too (a template of
  // attributes that units repeat): the record keeps it as it is while only native readers
  // see it, and gives the field a copy of its own on the first read that could change it
  // (attribute access, record_field, checked_field, pickling and copying), so records stay
  // independent to their callers. Only a field whose default is a fresh dict keeps a shared
  // value; any other field copies it at once. The binding must never change a dict it shares.
  //
  // Bit i of `deferred` marks values[i] as a DeferredValue: a field declared
  // made_on_first_read keeps it until its first read; any other field has it made at once.
  //
  // A record whose values take no part in reference cycles (texts, numbers, None,
  // enumeration members, untracked tuples and frozen records that can hold no container;
  // behind a getter, also the untracked containers and records the binding made for it) is
  // left out of the cycle collector, as a call leaves out such a record; so collections
  // after a large import do not walk it. It returns to the collector, with every container it
  // holds, the moment a changeable value of it can reach the interpreter (a getter, record_field,
  // checked_field, pickling, copying, gc.get_referents, a comparison) or a field is set to one,
  // before its caller can make it part of a cycle.
  PyObject* build(PyObject* cls, PyObject* const* values, std::uint32_t given,
                  std::uint32_t shared = 0, std::uint32_t deferred = 0) const;

  // Where the fields of a record live: places[i] is the value names[i] holds at the time of
  // the call (so a reader that runs interpreter code between two fields, which may reassign
  // them, sees each field as it is), borrowed, or null for a lazily defaulted field not made
  // yet (which reads as its fresh empty value) and for a field left unset (a record made by
  // __new__ alone). Valid while the record is alive. A value may be a dict the record shares
  // with others (see build): read it, never change it or hand it to interpreter code.
  // Fields holding a DeferredValue are made before the places are given.
  class Places {
   public:
    PyObject* operator[](std::size_t index) const { return slots_[positions_[index]]; }

    // True when names[index] holds a value a caller gave (a class call or an assignment)
    // rather than one a native builder stored: a translation edited since it was read. Only
    // the record's first 8 fields keep this; later ones read as false.
    bool set_by_caller(std::size_t index) const {
      return positions_[index] < 8 && (set_by_caller_ >> positions_[index]) & 1u;
    }

    // True when names[index] still holds a DeferredValue (places_keeping_deferred only).
    bool deferred(std::size_t index) const {
      return positions_[index] < 16 && (deferred_ >> positions_[index]) & 1u;
    }

   private:
    friend class NativeFields;
    PyObject** slots_ = nullptr;
    std::array<std::uint8_t, kMaxNativeFields> positions_{};
    std::uint8_t set_by_caller_ = 0;
    std::uint16_t deferred_ = 0;
  };

  // The places of the fields of `record` when its class fits; false, with `out` untouched and
  // no exception, for any other object and when a deferred value cannot be made (the
  // attribute read that the caller falls back on raises its error).
  bool places(PyObject* record, Places& out) const;

  // As places, but a field holding a DeferredValue keeps it: for a reader that knows the
  // value's native form and reads that, so that reading a document makes none of its values.
  bool places_keeping_deferred(PyObject* record, Places& out) const;

  // Marks names[index] of `record` (whose class fits) as given by a caller: for binding code
  // that copies a unit, so the copy tells an edited translation as its original did.
  void mark_set_by_caller(PyObject* record, std::size_t index) const;

 private:
  const char* class_name_;
  std::vector<const char*> names_;
  // Held (and never released at exit, like the classes), so the address cannot come to
  // name another class while it is remembered. Declare instances as statics.
  mutable PyObject* fitting_class_ = nullptr;
  mutable std::array<std::uint8_t, kMaxNativeFields> positions_{};
  mutable std::uint32_t class_fields_ = 0;  // bit i: names[i] holds class instances
};

// Makes `object`, when it is a record, count as read: none of its values counts as given by a
// caller (see Places::set_by_caller). For readers that make records by calling their class.
void count_as_read(PyObject* object);

// A new capsule that gives other extensions this copy's native access; the core extension
// publishes it as `pavix.pavixcore.records._engine`, next to the classes it builds.
PyObject* engine_capsule();

}  // namespace pavix::record
