/*
 * Gives record classes the attributes that the standard dataclasses functions and class patterns
 * look for. Defining a class stores its match arguments and two placeholder descriptors in the
 * class dict. The first read of either placeholder builds both real values from the field table
 * and overwrites both entries, so later reads find ordinary objects. The placeholders and the
 * builder therefore have to agree on the two attribute names.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "limits.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/static_type.hpp"
#include "pavix/py/type_check.hpp"
#include "record/cycle_collector.hpp"
#include "record/internal.hpp"

namespace pavix::record::detail {

using py::message_text;
using py::Ref;
using py::set_error;

// The dataclasses.Field objects that make the standard field listing and conversion work.
bool install_dataclass_protocol(PyTypeObject* type, const RecordMeta& meta) {
  Ref dataclasses(PyImport_ImportModule("dataclasses"));
  if (!dataclasses) return false;
  Ref field_fn(PyObject_GetAttrString(dataclasses.get(), "field"));
  // dataclasses.fields() lists only entries whose _field_type is this very object, so an
  // equivalent marker would not do.
  Ref field_marker(PyObject_GetAttrString(dataclasses.get(), "_FIELD"));
  Ref params_cls(PyObject_GetAttrString(dataclasses.get(), "_DataclassParams"));
  if (!field_fn || !field_marker || !params_cls) return false;
  Ref fields(PyDict_New());
  if (!fields) return false;
  // The dict keeps insertion order, so the listing follows the order of the record's fields.
  for (const Field& f : meta.fields) {
    Ref kwargs(PyDict_New());
    if (!kwargs) return false;
    int rc = 0;
    switch (f.default_kind) {
      case DefaultKind::Required:
        // With no keyword passed, field() leaves both default and default_factory as MISSING,
        // which marks the field as required.
        break;
      case DefaultKind::Value:
        rc = PyDict_SetItemString(kwargs.get(), "default", f.default_object);
        break;
      case DefaultKind::FreshDict:
        // A factory rather than a value, since one dict stored as the default would be shared;
        // calling the type with no arguments gives a new empty one.
        rc = PyDict_SetItemString(kwargs.get(), "default_factory",
                                  reinterpret_cast<PyObject*>(&PyDict_Type));
        break;
      case DefaultKind::FreshList:
        rc = PyDict_SetItemString(kwargs.get(), "default_factory",
                                  reinterpret_cast<PyObject*>(&PyList_Type));
        break;
      case DefaultKind::FreshInstance:
        // Here default_object is the class to call, not an instance of it.
        rc = PyDict_SetItemString(kwargs.get(), "default_factory", f.default_object);
        break;
    }
    if (rc < 0) return false;
    Ref empty(PyTuple_New(0));
    Ref fobj(PyObject_Call(field_fn.get(), empty.get(), kwargs.get()));
    if (!fobj) return false;
    Ref type_text(PyUnicode_FromString(f.annotation.c_str()));
    // field() leaves these three attributes unset, as the dataclass decorator normally fills them
    // in; no decorator runs here.
    if (PyObject_SetAttrString(fobj.get(), "name", f.interned) < 0 ||
        PyObject_SetAttrString(fobj.get(), "type", type_text.get()) < 0 ||
        PyObject_SetAttrString(fobj.get(), "_field_type", field_marker.get()) < 0 ||
        PyDict_SetItem(fields.get(), f.interned, fobj.get()) < 0)
      return false;
  }
  // In order: init, repr, eq, order, unsafe_hash and frozen. Only the last varies between record
  // classes.
  Ref params(PyObject_CallFunction(params_cls.get(), "OOOOOO", Py_True, Py_True, Py_True, Py_False,
                                   Py_False, meta.frozen ? Py_True : Py_False));
  if (!params) return false;
  // The class is untouched up to here, so an earlier failure leaves the placeholders in place and
  // the next read tries again.
  PyObject* dict = type->tp_dict;
  if (PyDict_SetItemString(dict, "__dataclass_fields__", fields.get()) < 0 ||
      PyDict_SetItemString(dict, "__dataclass_params__", params.get()) < 0)
    return false;
  // Writing to tp_dict directly bypasses the type's attribute cache, which could otherwise go on
  // returning the replaced placeholders.
  PyType_Modified(type);
  return true;
}

// The dataclass attributes of a record class are made on first read, so that defining
// records does not load the dataclasses module (and inspect, which it imports) at start-up.
struct LazyDataclassAttribute {
  PyObject_HEAD PyTypeObject* owner;  // the record class whose attribute this is
  // Owned; the key under which the real value is found once it is installed.
  PyObject* name;
};

void lazy_attribute_dealloc(PyObject* self) {
  // The name is null when interning it failed. The owner is borrowed and so is not released.
  Py_XDECREF(reinterpret_cast<LazyDataclassAttribute*>(self)->name);
  Py_TYPE(self)->tp_free(self);
}

// Ignores the instance and class it was read through and works on the owner, so a read through a
// subclass fills in the class that defined the fields.
PyObject* lazy_attribute_get(PyObject* self, PyObject*, PyObject*) {
  Ref keep(Py_NewRef(self));  // installing replaces this descriptor in the class dict
  auto* attribute = reinterpret_cast<LazyDataclassAttribute*>(self);
  PyTypeObject* owner = attribute->owner;
  if (!install_dataclass_protocol(owner, *meta_of(owner))) return nullptr;
  // The lookup returns a borrowed reference, and null without an exception when the key is absent,
  // hence the separate error and the new reference below.
  PyObject* value = PyDict_GetItemWithError(owner->tp_dict, attribute->name);
  if (!value && !PyErr_Occurred())
    set_error(ErrorCode::missing_attribute, message_text(attribute->name));
  return Py_XNewRef(value);
}

// Only filled in here, during static initialisation; PyType_Ready waits for the first record
// class, when the interpreter is running.
PyTypeObject g_lazy_attribute_type = [] {
  PyTypeObject type = pavix::py::static_type_object();
  type.tp_name = "pavix.records._LazyDataclassAttribute";
  type.tp_basicsize = sizeof(LazyDataclassAttribute);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_dealloc = lazy_attribute_dealloc;
  type.tp_descr_get = lazy_attribute_get;
  return type;
}();

bool install_lazy_dataclass_protocol(PyTypeObject* type, const RecordMeta& meta) {
  if (!(g_lazy_attribute_type.tp_flags & Py_TPFLAGS_READY) &&
      PyType_Ready(&g_lazy_attribute_type) < 0)
    return false;
  // Stored at once because it needs no import. For fields x and y it is ('x', 'y'), so a class
  // pattern with two positional parts matches x, then y.
  Ref match_args(PyTuple_New(static_cast<Py_ssize_t>(meta.fields.size())));
  if (!match_args) return false;
  // PyTuple_SET_ITEM steals a reference, so each interned name gets an extra one.
  for (size_t i = 0; i < meta.fields.size(); ++i)
    PyTuple_SET_ITEM(match_args.get(), i, Py_NewRef(meta.fields[i].interned));
  if (PyDict_SetItemString(type->tp_dict, "__match_args__", match_args.get()) < 0) return false;
  for (const char* name : {"__dataclass_fields__", "__dataclass_params__"}) {
    auto* attribute = PyObject_New(LazyDataclassAttribute, &g_lazy_attribute_type);
    if (!attribute) return false;
    attribute->owner = type;  // record classes live as long as the process
    attribute->name = PyUnicode_InternFromString(name);
    // PyObject_New does not clear the fields, so both are set before holder can trigger the
    // dealloc. The dict takes its own reference and holder drops this one.
    Ref holder(reinterpret_cast<PyObject*>(attribute));
    if (!attribute->name || PyDict_SetItem(type->tp_dict, attribute->name, holder.get()) < 0)
      return false;
  }
  return true;
}

}  // namespace pavix::record::detail
