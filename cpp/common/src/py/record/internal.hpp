// What the parts of the record engine call in one another.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "limits.hpp"
#include "record/engine_calls.hpp"
#include "record/layout.hpp"

namespace pavix::record::detail {

// Shared entry points of the record engine: class calls, native builds and unpickling fill a
// record's slots, while reads, comparison and pickling first make values still deferred or lazily
// defaulted. Pointer results are null with an exception set on failure. A returned checked value
// is a new reference, which the slot takes over.
PyObject* checked_value(const Field& field, PyObject* value);
PyObject* construct(RecordMeta* meta, PyTypeObject* type, PyObject* const* args, size_t nargs,
                    PyObject* kwnames);
Py_ssize_t find_field(const RecordMeta* meta, PyObject* name);
PyObject* made_value(const Field& field, PyObject* deferred);
// Also true when the field holds nothing deferred, so readers call it on any filled slot.
bool make_deferred(PyObject* self, size_t idx);
bool make_all_deferred(PyObject* self);
PyObject* default_value(const Field& field);
PyObject* alloc_blank(PyTypeObject* type);
// `given` is indexed by field position, null where no value came.
void raise_missing(const RecordMeta* meta, const std::array<PyObject*, kMaxFields>& given);
// Only success is cached: a failed import is tried again on the next call.
const EngineCalls* owning_engine();
PyObject* record_vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf,
                            PyObject* kwnames);
PyObject* record_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
void record_dealloc(PyObject* self);
int record_traverse(PyObject* self, visitproc visit, void* arg);
int record_clear(PyObject* self);
// Borrowed from the slot; lazy_get adds the caller's reference.
PyObject* field_value(PyObject* self, size_t idx);
// `closure` is the field's index cast to a pointer, never dereferenced.
PyObject* lazy_get(PyObject* self, void* closure);
int record_setattro(PyObject* self, PyObject* name, PyObject* value);
PyObject* record_richcompare(PyObject* self, PyObject* other, int op);
// Hashes a tuple of the field values, so a list or dict among them raises TypeError.
Py_hash_t record_hash(PyObject* self);
PyObject* record_repr(PyObject* self);
PyObject* record_reduce(PyObject* self, PyObject*);
PyObject* record_setstate(PyObject* self, PyObject* state);
extern PyMethodDef g_methods[];
bool resolve_type(Field& field, const FieldType& type, PyObject* ns);
bool resolve_default(Field& field, const FieldDefault& given, PyObject* ns);
bool resolve_enumeration(Field& field);
bool may_hold_changeable(const Field& field);
bool install_lazy_dataclass_protocol(PyTypeObject* type, const RecordMeta& meta);
PyObject* build(const char* module, const RecordDecl& decl, PyObject* ns, PyObject* extras);
std::vector<const RecordTable*>& tables();
std::unordered_map<std::string, PyObject*>& built_classes();
std::string class_key(const char* module, const char* name);
PyObject* const* owning_copy_class(const char* module, const char* name);

}  // namespace pavix::record::detail
