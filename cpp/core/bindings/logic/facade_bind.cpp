// The per-unit work of the document facade (pavix.logic.Pavix): walking the units with their
// type checks, the kept-current test of the cached unit order, filtering by a predicate and
// the dotted-path query of `where`. The facade holds the caller's document by reference, so
// every walk reads the document's own map: a change in its size while a walk runs ends the
// walk with the interpreter's "dictionary changed size during iteration".
#include <nanobind/nanobind.h>

#include <string>
#include <vector>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::py::ModuleAttribute;
using pavix::py::Ref;

namespace {

const ModuleAttribute kData{"pavix.data.structure", "Data"};

[[noreturn]] void fail() {
  pavix::py::throw_pending();
}

// Checks one entry of the document's map: a text id and a unit.
bool check_entry(PyObject* unit_id, PyObject* unit, PyObject* data_type) {
  if (!PyUnicode_Check(unit_id)) {
    pavix::py::raise_expected("str", unit_id);
    return false;
  }
  int is_data = PyObject_IsInstance(unit, data_type);
  if (is_data < 0) return false;
  if (!is_data) {
    pavix::py::raise_expected("pavix.data.structure.Data", unit);
    return false;
  }
  return true;
}

// The lazy walk of `all` and `plurals`: (unit id, unit) pairs of the live map, checked.
struct UnitItems {
  PyObject_HEAD PyObject* items;  // the iterator of the map's items view
  PyObject* data_type;
  bool plurals_only;
};

PyTypeObject* unit_items_type = nullptr;

PyObject* unit_items_next(PyObject* object) {
  auto* self = reinterpret_cast<UnitItems*>(object);
  for (;;) {
    Ref pair(PyIter_Next(self->items));
    if (!pair) return nullptr;  // the end, or the map's own error
    PyObject* unit_id = PyTuple_GET_ITEM(pair.get(), 0);
    PyObject* unit = PyTuple_GET_ITEM(pair.get(), 1);
    if (!check_entry(unit_id, unit, self->data_type)) return nullptr;
    if (self->plurals_only) {
      Ref plural(PyObject_GetAttrString(unit, "plural"));
      if (!plural) return nullptr;
      if (plural.get() == Py_None) continue;
    }
    return pair.release();
  }
}

void unit_items_dealloc(PyObject* object) {
  auto* self = reinterpret_cast<UnitItems*>(object);
  PyObject_GC_UnTrack(object);
  Py_CLEAR(self->items);
  Py_CLEAR(self->data_type);
  PyTypeObject* type = Py_TYPE(object);
  type->tp_free(object);
  Py_DECREF(type);
}

int unit_items_traverse(PyObject* object, visitproc visit, void* arg) {
  auto* self = reinterpret_cast<UnitItems*>(object);
  Py_VISIT(self->items);
  Py_VISIT(self->data_type);
  Py_VISIT(Py_TYPE(object));
  return 0;
}

int unit_items_clear(PyObject* object) {
  auto* self = reinterpret_cast<UnitItems*>(object);
  Py_CLEAR(self->items);
  Py_CLEAR(self->data_type);
  return 0;
}

PyType_Slot kUnitItemsSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(&unit_items_dealloc)},
                                 {Py_tp_traverse, reinterpret_cast<void*>(&unit_items_traverse)},
                                 {Py_tp_clear, reinterpret_cast<void*>(&unit_items_clear)},
                                 {Py_tp_iter, reinterpret_cast<void*>(&PyObject_SelfIter)},
                                 {Py_tp_iternext, reinterpret_cast<void*>(&unit_items_next)},
                                 {0, nullptr}};

// Only unit_items makes these: a blank object from the class would walk no iterator.
PyType_Spec kUnitItemsSpec = {
    "pavix.pavixcore.logic.UnitItems", sizeof(UnitItems), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION, kUnitItemsSlots};

PyObject* expect_map(nb::handle data) {
  if (!PyDict_Check(data.ptr())) pavix::py::throw_expected("dict", data.ptr());
  return data.ptr();
}

nb::object unit_items(nb::handle data, bool plurals_only) {
  Ref data_type = kData.get();
  if (!data_type) fail();
  Ref view(PyObject_CallMethod(expect_map(data), "items", nullptr));
  if (!view) fail();
  Ref items(PyObject_GetIter(view.get()));
  if (!items) fail();
  auto* self = PyObject_GC_New(UnitItems, unit_items_type);
  if (!self) fail();
  self->items = items.release();
  self->data_type = data_type.release();
  self->plurals_only = plurals_only;
  PyObject_GC_Track(reinterpret_cast<PyObject*>(self));
  return nb::steal(reinterpret_cast<PyObject*>(self));
}

// Whether `ids` (a list) still holds the keys of the map, in their order.
bool ids_are_current(nb::handle ids, nb::handle data) {
  if (ids.is_none()) return false;
  if (!PyList_Check(ids.ptr())) pavix::py::throw_expected("list", ids.ptr());
  PyObject* map = expect_map(data);
  if (PyList_GET_SIZE(ids.ptr()) != PyDict_GET_SIZE(map)) return false;
  Py_ssize_t pos = 0, index = 0;
  PyObject *key, *value;
  Ref hold(Py_NewRef(map));
  while (PyDict_Next(map, &pos, &key, &value)) {
    if (index >= PyList_GET_SIZE(ids.ptr())) return false;
    Ref cached = Ref::borrow(PyList_GET_ITEM(ids.ptr(), index++));
    Ref current = Ref::borrow(key);
    int equal = PyObject_RichCompareBool(cached.get(), current.get(), Py_EQ);
    if (equal < 0) fail();
    if (!equal) return false;
  }
  return true;
}

// The keys of the map in order, each of which must be a text.
nb::list unit_ids(nb::handle data) {
  Ref keys(PyDict_Keys(expect_map(data)));
  if (!keys) fail();
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(keys.get()); ++i) {
    PyObject* key = PyList_GET_ITEM(keys.get(), i);
    if (!PyUnicode_Check(key)) pavix::py::throw_expected("str", key);
  }
  return nb::steal<nb::list>(keys.release());
}

// The ids of the units for which `predicate(unit_id, unit)` returns True; any other result
// than a boolean is a TypeError.
nb::list filter_ids(nb::handle data, nb::handle predicate) {
  nb::list kept;
  nb::object items = unit_items(data, false);
  for (;;) {
    Ref pair(PyIter_Next(items.ptr()));
    if (!pair) {
      if (PyErr_Occurred()) fail();
      return kept;
    }
    PyObject* unit_id = PyTuple_GET_ITEM(pair.get(), 0);
    Ref result(PyObject_CallFunctionObjArgs(predicate.ptr(), unit_id,
                                            PyTuple_GET_ITEM(pair.get(), 1), nullptr));
    if (!result) fail();
    if (result.get() == Py_True) {
      kept.append(nb::borrow(unit_id));
    } else if (result.get() != Py_False) {
      pavix::py::throw_expected("bool", result.get());
    }
  }
}

// Appends the text forms of every value that `path[step:]` reaches in `value`: lists are
// walked element by element with the same steps; maps by key; records by field name.
void values_at_path(PyObject* value, const std::vector<Ref>& path, size_t step,
                    std::vector<Ref>& found) {
  if (Py_EnterRecursiveCall(" while following a key path")) fail();
  struct Leave {
    ~Leave() { Py_LeaveRecursiveCall(); }
  } leave;
  if (step == path.size()) {
    if (value == Py_None) return;
    Ref text(PyObject_Str(value));
    if (!text) fail();
    found.push_back(std::move(text));
    return;
  }
  if (PyList_Check(value)) {
    const nb::object items = pavix::py::fast_sequence(value, "list");
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
      Ref element = Ref::borrow(PySequence_Fast_GET_ITEM(items.ptr(), i));
      values_at_path(element.get(), path, step, found);
    }
    return;
  }
  PyObject* name = path[step].get();
  if (PyDict_Check(value)) {
    Ref hold(Py_NewRef(value));
    PyObject* entry = PyDict_GetItemWithError(value, name);
    if (!entry) {
      if (PyErr_Occurred()) fail();
      return;
    }
    Ref held(Py_NewRef(entry));
    values_at_path(held.get(), path, step + 1, found);
    return;
  }
  if (pavix::record::is_record_type(Py_TYPE(value))) {
    Ref names(
        PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(value)), "__match_args__"));
    if (!names || !PyTuple_Check(names.get())) fail();
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names.get()); ++i) {
      int equal = PyObject_RichCompareBool(PyTuple_GET_ITEM(names.get(), i), name, Py_EQ);
      if (equal < 0) fail();
      if (!equal) continue;
      Ref field(pavix::record::checked_field(value, static_cast<size_t>(i)));
      if (!field) fail();
      values_at_path(field.get(), path, step + 1, found);
      return;
    }
  }
}

std::vector<Ref> path_steps(nb::handle path) {
  const nb::object items = pavix::py::fast_sequence(path, "list");
  std::vector<Ref> steps;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    PyObject* step = PySequence_Fast_GET_ITEM(items.ptr(), i);
    if (!PyUnicode_Check(step)) pavix::py::throw_expected("str", step);
    steps.push_back(Ref::borrow(step));
  }
  return steps;
}

nb::list values_list(nb::handle value, nb::handle path) {
  std::vector<Ref> found;
  values_at_path(value.ptr(), path_steps(path), 0, found);
  nb::list result;
  for (Ref& text : found) result.append(nb::steal(text.release()));
  return result;
}

// The ids of the units in which the dotted `key_path` reaches a value whose text form is
// that of `value`.
nb::list where_ids(nb::handle data, nb::handle key_path, nb::handle value) {
  if (!PyUnicode_Check(key_path.ptr())) pavix::py::throw_expected("str", key_path.ptr());
  Ref wanted(PyObject_Str(value.ptr()));
  if (!wanted) fail();
  Ref dot(PyUnicode_FromString("."));
  if (!dot) fail();
  nb::list kept;
  nb::object items = unit_items(data, false);
  for (;;) {
    Ref pair(PyIter_Next(items.ptr()));
    if (!pair) {
      if (PyErr_Occurred()) fail();
      return kept;
    }
    Ref split(PyUnicode_Split(key_path.ptr(), dot.get(), -1));
    if (!split) fail();
    std::vector<Ref> found;
    values_at_path(PyTuple_GET_ITEM(pair.get(), 1), path_steps(split.get()), 0, found);
    for (const Ref& text : found) {
      int equal = PyUnicode_Compare(text.get(), wanted.get());
      if (equal == -1 && PyErr_Occurred()) fail();
      if (equal == 0) {
        kept.append(nb::borrow(PyTuple_GET_ITEM(pair.get(), 0)));
        break;
      }
    }
  }
}

}  // namespace

PAVIX_BINDINGS(logic_facade) {
  nb::module_ logic =
      pavix::bind::submodule(m, "logic", "The document facade's walks over its units");
  unit_items_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kUnitItemsSpec));
  if (!unit_items_type) pavix::py::throw_pending();
  logic.attr("UnitItems") = nb::borrow(reinterpret_cast<PyObject*>(unit_items_type));
  logic.def("unit_items", &unit_items, nb::arg("data").none(), nb::arg("plurals_only"),
            "The checked (unit id, unit) pairs of the map, lazily; only the units with plural "
            "information when `plurals_only`.");
  logic.def("unit_ids", &unit_ids, nb::arg("data").none());
  logic.def("ids_are_current", &ids_are_current, nb::arg("ids").none(), nb::arg("data").none());
  logic.def("filter_ids", &filter_ids, nb::arg("data").none(), nb::arg("predicate").none());
  logic.def("where_ids", &where_ids, nb::arg("data").none(), nb::arg("key_path").none(),
            nb::arg("value").none());
  logic.def("values_at_path", &values_list, nb::arg("value").none(), nb::arg("path").none());
}
