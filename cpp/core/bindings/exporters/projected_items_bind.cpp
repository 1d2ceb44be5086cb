// pavixcore.export_projection: the pass every writer makes over a document's units before it
// writes them. Each (unit id, Data) pair of the source is checked and handed on; a unit that
// holds tag records (its own or a target's) is replaced by its resolved or literalized copy
// from pavix.placeholders. Lazy like the writer's draw: nothing is read before the first
// pair is asked for, and the source iterator is closed when the pass ends, fails, is closed
// or is dropped half-way.
#include <nanobind/nanobind.h>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"

namespace nb = nanobind;

namespace {

using pavix::py::Ref;

constexpr const char* kPairType = "tuple[str, pavix.data.structure.Data]";
constexpr const char* kDataType = "pavix.data.structure.Data";
constexpr const char* kTargetDataType = "pavix.data.structure.TargetData";

Ref class_of(pavix::py::ModelClass cls) {
  Ref type = pavix::py::model_class(cls).get();
  if (!type) throw nb::python_error();
  return type;
}

// isinstance(value, cls) or the package's TypeError naming `expected`.
void expect_instance(PyObject* value, pavix::py::ModelClass cls, const char* expected) {
  Ref type = class_of(cls);
  if (Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(type.get())) return;
  const int ok = PyObject_IsInstance(value, type.get());
  if (ok < 0) throw nb::python_error();
  if (!ok) pavix::py::throw_expected(expected, value);
}

Ref attribute(PyObject* object, PyObject* name) {
  Ref value(PyObject_GetAttr(object, name));
  if (!value) throw nb::python_error();
  return value;
}

PyObject* interned(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) throw nb::python_error();
  return name;
}

// Whether the unit or one of its targets carries tag records; every target must be a
// TargetData.
bool has_tag_records(PyObject* data) {
  static PyObject* const tags_name = interned("tags");
  static PyObject* const targets_name = interned("targets");
  if (attribute(data, tags_name).get() != Py_None) return true;
  Ref targets = attribute(data, targets_name);
  Ref values(PyDict_CheckExact(targets.get())
                 ? PyDict_Values(targets.get())
                 : PyObject_CallMethod(targets.get(), "values", nullptr));
  if (!values) throw nb::python_error();
  Ref iterator(PyObject_GetIter(values.get()));
  if (!iterator) throw nb::python_error();
  while (Ref target{PyIter_Next(iterator.get())}) {
    expect_instance(target.get(), pavix::py::ModelClass::target_data, kTargetDataType);
    if (attribute(target.get(), tags_name).get() != Py_None) return true;
  }
  if (PyErr_Occurred()) throw nb::python_error();
  return false;
}

// The unit itself, or its projected copy when it holds tag records.
Ref projected(PyObject* data, bool resolve) {
  static const pavix::py::ModuleAttribute resolve_data("pavix.placeholders", "resolve_data");
  static const pavix::py::ModuleAttribute literalize_data("pavix.placeholders", "literalize_data");
  if (!has_tag_records(data)) return Ref::borrow(data);
  Ref operation = (resolve ? resolve_data : literalize_data).get();
  if (!operation) throw nb::python_error();
  Ref result(PyObject_CallOneArg(operation.get(), data));
  if (!result) throw nb::python_error();
  expect_instance(result.get(), pavix::py::ModelClass::data, kDataType);
  return result;
}

class ProjectedItems {
 public:
  ProjectedItems(nb::object source, bool resolve) : source_(std::move(source)), resolve_(resolve) {}
  ProjectedItems(const ProjectedItems&) = delete;
  ProjectedItems& operator=(const ProjectedItems&) = delete;

  ~ProjectedItems() {
    if (!iterator_) return;
    // Dropped half-way: the source is closed as the pass would close it.
    try {
      close();
    } catch (nb::python_error& error) {
      error.discard_as_unraisable("closing the source of an export projection");
    } catch (...) {
    }
  }

  nb::object next() {
    if (done_) throw nb::stop_iteration();
    Ref pair;
    try {
      pair = next_pair();
    } catch (...) {
      // A failing pass closes its source before the error reaches the writer.
      done_ = true;
      try {
        close();
      } catch (...) {
      }
      throw;
    }
    if (!pair) {
      close();
      throw nb::stop_iteration();
    }
    return nb::steal(pair.release());
  }

  void close() {
    done_ = true;
    Ref iterator = std::move(iterator_);
    if (!iterator) return;
    Ref method(PyObject_GetAttrString(iterator.get(), "close"));
    if (!method) {
      if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw nb::python_error();
      PyErr_Clear();
      return;
    }
    Ref result(PyObject_CallNoArgs(method.get()));
    if (!result) throw nb::python_error();
  }

 private:
  // The next projected pair, or null at the end of the source.
  Ref next_pair() {
    if (!iterator_) {
      iterator_ = Ref(PyObject_GetIter(source_.ptr()));
      if (!iterator_) throw nb::python_error();
    }
    Ref item(PyIter_Next(iterator_.get()));
    if (!item) {
      if (PyErr_Occurred()) throw nb::python_error();
      return item;
    }
    if (!PyTuple_CheckExact(item.get()) || PyTuple_GET_SIZE(item.get()) != 2)
      pavix::py::throw_expected(kPairType, item.get());
    PyObject* unit_id = PyTuple_GET_ITEM(item.get(), 0);
    PyObject* unit = PyTuple_GET_ITEM(item.get(), 1);
    if (!PyUnicode_Check(unit_id)) pavix::py::throw_expected("str", unit_id);
    expect_instance(unit, pavix::py::ModelClass::data, kDataType);
    Ref result = projected(unit, resolve_);
    if (result.get() == unit) return item;
    Ref pair(PyTuple_Pack(2, unit_id, result.get()));
    if (!pair) throw nb::python_error();
    return pair;
  }

  nb::object source_;
  Ref iterator_;
  bool resolve_;
  bool done_ = false;
};

}  // namespace

PAVIX_BINDINGS(export_projection) {
  nb::module_ sub = m.def_submodule("export_projection", "The export projection's unit pass");
  nb::class_<ProjectedItems>(sub, "ProjectedItems")
      .def(nb::init<nb::object, bool>(), nb::arg("source").none(), nb::arg("resolve"))
      .def("__iter__", [](nb::handle self) { return nb::borrow(self); })
      .def("__next__", &ProjectedItems::next)
      .def("close", &ProjectedItems::close);
}
