/*
 * The record engine's calls for other native code: building classes from registered tables,
 * finding them again, and reading or filling records by field position. Several extensions may
 * each hold a copy of the engine, so work on a record class that another copy built goes through
 * the function table of the owning engine. Classes must be built before they can be found, and
 * NativeFields must fit a class before its positions are used.
 */
#include "pavix/py/record.hpp"
#include "pavix/py/error_translation.hpp"

#include <array>
#include <cstring>

#include "pavix/py/import_module.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/type_check.hpp"
#include "record/cycle_collector.hpp"
#include "record/internal.hpp"

namespace pavix::record {

using namespace detail;
using py::Ref;
using py::set_error;

// Keeps only the address, so the table must live as long as the process uses it.
TableRegistration::TableRegistration(const RecordTable& table) {
  tables().push_back(&table);
}

// Returns a new reference, or null with an exception set; the registry holds a reference of its
// own.
PyObject* build_registered(const char* module, PyObject* namespace_dict, const char* name,
                           PyObject* extras) {
  if (!PyDict_Check(namespace_dict)) {
    py::raise_expected("dict", namespace_dict);
    return nullptr;
  }
  for (const RecordTable* table : tables()) {
    if (std::strcmp(table->module, module) != 0) continue;
    for (const RecordDecl& decl : table->records) {
      if (std::strcmp(decl.name, name) != 0) continue;
      PyObject* cls = build(module, decl, namespace_dict, extras);
      if (cls) {
        PyObject*& kept = built_classes()[class_key(module, name)];
        // Replaced in place, so a RegisteredClass that holds this element's address sees the
        // rebuilt class.
        Py_XSETREF(kept, Py_NewRef(cls));
      }
      return cls;
    }
  }
  set_error(ErrorCode::no_record_table, module, name);
  return nullptr;
}

// Looks for the class before importing anything, and imports its module only when it has not been
// built yet. Returns a new reference.
PyObject* RegisteredClass::get() const {
  if (!kept_) {
    PyObject* const* found = owning_copy_class(module_, name_);
    if (!found) {
      // Null without an exception means "not built yet", which the import below may cure; with
      // one, the owning engine could not be reached.
      if (PyErr_Occurred()) return nullptr;
      Ref imported(py::import_module(module_));
      if (!imported) return nullptr;
      found = owning_copy_class(module_, name_);
      if (!found) {
        if (!PyErr_Occurred()) set_error(ErrorCode::record_class_not_built, module_, name_);
        return nullptr;
      }
    }
    // The address of the registry's entry is kept rather than the class, so a later rebuild is
    // picked up.
    kept_ = found;
  }
  return Py_NewRef(*kept_);
}

// True only for types of this engine copy, since another copy has its own record_vectorcall.
bool is_record_type(PyTypeObject* type) {
  return type->tp_vectorcall == record_vectorcall;
}

bool is_record(PyObject* object) {
  if (is_record_type(Py_TYPE(object))) return true;
  const EngineCalls* engine = owning_engine();
  if (!engine) {
    // An unreachable engine answers "not a record", with no exception left behind.
    PyErr_Clear();
    return false;
  }
  return engine->is_record_type(Py_TYPE(object));
}

namespace {

// Reading field `index` of anything but a record with that many fields would read memory the
// object does not have: TypeError instead.
bool has_field(PyObject* record, size_t index) {
  if (is_record(record) && index < meta_of(Py_TYPE(record))->fields.size()) return true;
  py::raise_expected("record", record);
  return false;
}

}  // namespace

// The reference is borrowed, unlike the new one checked_field returns.
PyObject* record_field(PyObject* record, size_t index) {
  return has_field(record, index) ? field_value(record, index) : nullptr;
}

PyObject* checked_field(PyObject* record, size_t index) {
  if (!has_field(record, index)) return nullptr;
  PyObject* value = slots_of(record)[index];
  if (value) {
    // Both steps must succeed before the value leaves, and the slot is read again after them
    // because the earlier pointer may be out of date.
    if (!make_deferred(record, index) || !own_field(record, index)) return nullptr;
    value = slots_of(record)[index];
    hand_out(record, index, value);
    return Py_NewRef(value);
  }
  RecordMeta* meta = meta_of(Py_TYPE(record));
  const Field& field = meta->fields[index];
  // An empty slot is normal only for a lazily defaulted field, whose value field_value makes
  // below.
  if (!field.lazy()) {
    set_error(ErrorCode::record_field_without_value, meta->qualname, field.name);
    return nullptr;
  }
  value = field_value(record, index);
  return value ? Py_NewRef(value) : nullptr;
}

PyObject** record_slots(PyObject* record) {
  return slots_of(record);
}

// Borrowed reference; null, with no exception, both for a non-record and for a record without a
// note.
PyObject* record_note(PyObject* record) {
  if (!is_record(record)) {
    PyErr_Clear();
    return nullptr;
  }
  PyObject** note = note_slot(record);
  return note ? *note : nullptr;
}

bool set_record_note(PyObject* record, PyObject* note) {
  PyObject** slot = is_record(record) ? note_slot(record) : nullptr;
  if (!slot) {
    PyErr_Clear();
    py::raise_expected("record that keeps a note", record);
    return false;
  }
  // Exact types only: a subclass of tuple or str is refused, and the old note stays in place.
  if (!PyTuple_CheckExact(note)) {
    py::raise_expected("tuple[str, ...]", note);
    return false;
  }
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(note); ++i) {
    if (!PyUnicode_CheckExact(PyTuple_GET_ITEM(note, i))) {
      py::raise_expected("tuple[str, ...]", note);
      return false;
    }
  }
  Py_XSETREF(*slot, Py_NewRef(note));
  return true;
}

NativeFields::NativeFields(const char* class_name, std::vector<const char*> names)
    : class_name_(class_name), names_(std::move(names)) {}

bool NativeFields::fits(PyObject* cls) const {
  // The last class that fitted is remembered, so repeated calls for it cost one comparison.
  if (cls == fitting_class_) return true;
  if (!PyType_Check(cls) || names_.size() > kMaxNativeFields) return false;
  const EngineCalls* engine = owning_engine();
  if (!engine) {
    // Without the core extension there are no record classes to fill: the call path stays.
    PyErr_Clear();
    return false;
  }
  std::array<uint8_t, kMaxNativeFields> positions{};
  uint32_t class_fields = 0;
  // Filled into locals first, so a class that does not fit leaves the remembered one and its
  // positions intact.
  if (!engine->positions(reinterpret_cast<PyTypeObject*>(cls), class_name_, names_.data(),
                         names_.size(), positions.data(), &class_fields))
    return false;
  Py_XDECREF(fitting_class_);
  // Holding a reference keeps the class's address from being reused, which the pointer comparison
  // above relies on.
  fitting_class_ = Py_NewRef(cls);
  positions_ = positions;
  class_fields_ = class_fields;
  return true;
}

// Call only after fits() accepted this same `cls`: the positions belong to the class that fitted
// last.
PyObject* NativeFields::build(PyObject* cls, PyObject* const* values, uint32_t given,
                              uint32_t shared, uint32_t deferred) const {
  // fits() has found the engine and this class.
  return owning_engine()->build(reinterpret_cast<PyTypeObject*>(cls), positions_.data(),
                                names_.size(), class_fields_, values, given, shared, deferred);
}

// The places point into the record itself, so they are good only while it is alive.
bool NativeFields::places(PyObject* record, Places& out) const {
  PyObject* cls = reinterpret_cast<PyObject*>(Py_TYPE(record));
  if (!fits(cls)) return false;
  PyObject** slots = owning_engine()->slots(record);
  if (!slots) {
    PyErr_Clear();
    return false;
  }
  out.slots_ = slots;
  out.positions_ = positions_;
  out.set_by_caller_ = caller_fields(record);
  return true;
}

// Unlike places(), reads the slots directly and reports which fields are still deferred, leaving
// those to the caller.
bool NativeFields::places_keeping_deferred(PyObject* record, Places& out) const {
  if (!fits(reinterpret_cast<PyObject*>(Py_TYPE(record)))) return false;
  // Every copy of the engine lays records out alike (see EngineCalls).
  out.slots_ = slots_of(record);
  out.positions_ = positions_;
  out.set_by_caller_ = caller_fields(record);
  out.deferred_ = deferred_fields(record);
  return true;
}

// `index` counts in the order of the names given to the constructor; the class's own order may
// differ.
void NativeFields::mark_set_by_caller(PyObject* record, std::size_t index) const {
  // fits() has found this class; every copy of the engine lays records out alike.
  mark_caller_field(record, positions_[index]);
}

void count_as_read(PyObject* object) {
  static const EngineCalls* engine = nullptr;
  if (!engine) {
    // No record exists before the module that builds the classes is loaded; nothing is
    // imported from here, which may run while an extension is being set up.
    Ref name(PyUnicode_FromString(kRecordsModule));
    Ref loaded(name ? PyImport_GetModule(name.get()) : nullptr);
    // A failure leaves `engine` null, so the next call tries again; once found it is kept for
    // good.
    if (!loaded || !(engine = owning_engine())) {
      PyErr_Clear();
      return;
    }
  }
  engine->count_as_read(object);
}

// No destructor, because the capsule only points at this copy's function table and does not own
// it.
PyObject* engine_capsule() {
  return PyCapsule_New(const_cast<EngineCalls*>(&kLocalCalls), kCapsuleName, nullptr);
}

}  // namespace pavix::record
