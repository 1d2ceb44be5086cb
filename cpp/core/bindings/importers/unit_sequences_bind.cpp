// The lazy unit sequences of pavix.importers, stepped once per unit and therefore native: a
// stream's first unit handed out ahead of the rest of its reader's units, and a pass that
// counts the units a writer takes from a stream.
#include <nanobind/nanobind.h>

#include "bindings/parsers/source_closing.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/pending_error.hpp"

namespace nb = nanobind;

namespace pavix::importers::bindings {
namespace {

using pavix::parsers::bindings::close_if_closable;
using pavix::py::checked;

// Hands out `first`, then every item of `items` (an iterator). `items` is closed (when it has
// close()) exactly once: when it is exhausted, when taking an item fails (the error goes on
// after the close; an error of the close replaces it, keeping it as context), or when the
// consumer calls close(). Dropping the sequence unclosed only releases `items`.
class PrependedItems {
 public:
  PrependedItems(nb::object first, nb::object items)
      : first_(std::move(first)), items_(std::move(items)) {}

  nb::object next() {
    if (finished_) throw nb::stop_iteration();
    if (first_.is_valid()) return std::move(first_);
    pavix::py::ExecutingStep step(busy_, "sequence");
    // Held here: the items' own code may run code that drops the sequence's reference.
    const nb::object items = items_;
    PyObject* item = PyIter_Next(items.ptr());
    if (item) return nb::steal(item);
    if (PyErr_Occurred()) {
      try {
        pavix::py::throw_pending();
      } catch (...) {
        end_with_current_error();
      }
    }
    finish();
    throw nb::stop_iteration();
  }

  // Refused while next() runs (the items may read without the lock, so another thread can
  // get here): closing them under it would free what it runs on. As a generator refuses it.
  void close() {
    pavix::py::ExecutingStep step(busy_, "sequence");
    if (!finished_) finish();
  }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    const PrependedItems* sequence = nb::inst_ptr<PrependedItems>(self);
    Py_VISIT(sequence->first_.ptr());
    Py_VISIT(sequence->items_.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }

  static int clear(PyObject* self) {
    PrependedItems* sequence = nb::inst_ptr<PrependedItems>(self);
    sequence->finished_ = true;
    sequence->first_.reset();
    sequence->items_.reset();
    return 0;
  }

 private:
  void finish() {
    finished_ = true;
    first_.reset();
    const nb::object items = std::move(items_);
    if (items.is_valid()) close_if_closable(items);
  }

  [[noreturn]] void end_with_current_error() {
    pavix::py::raise_after_cleanup([this] { finish(); });
  }

  nb::object first_;  // until it has been handed out
  nb::object items_;  // until the sequence is finished
  bool finished_ = false;
  bool busy_ = false;
};

// A re-iterable wrapper that counts the items its passes hand out.
class CountingItems {
 public:
  explicit CountingItems(nb::object items) : items_(std::move(items)) {}

  nb::object items() const { return items_; }
  Py_ssize_t count = 0;

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    Py_VISIT(nb::inst_ptr<CountingItems>(self)->items_.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }
  static int clear(PyObject* self) {
    nb::inst_ptr<CountingItems>(self)->items_.reset();
    return 0;
  }

 private:
  nb::object items_;
};

// One pass over a CountingItems: the count grows by one before each item is handed out.
class CountingPass {
 public:
  CountingPass(nb::object owner, nb::object iterator)
      : owner_(std::move(owner)), iterator_(std::move(iterator)) {}

  nb::object next() {
    if (!iterator_.is_valid() || !owner_.is_valid()) throw nb::stop_iteration();
    // Held here: the iterator's code may drop the pass's references.
    const nb::object owner = owner_;
    const nb::object iterator = iterator_;
    PyObject* item = PyIter_Next(iterator.ptr());
    if (!item) {
      if (PyErr_Occurred()) pavix::py::throw_pending();
      throw nb::stop_iteration();
    }
    nb::object held = nb::steal(item);
    ++nb::inst_ptr<CountingItems>(owner)->count;
    return held;
  }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    const CountingPass* pass = nb::inst_ptr<CountingPass>(self);
    Py_VISIT(pass->owner_.ptr());
    Py_VISIT(pass->iterator_.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }
  static int clear(PyObject* self) {
    CountingPass* pass = nb::inst_ptr<CountingPass>(self);
    pass->owner_.reset();
    pass->iterator_.reset();
    return 0;
  }

 private:
  nb::object owner_;
  nb::object iterator_;
};

PyType_Slot kPrependedSlots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&PrependedItems::traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(&PrependedItems::clear)},
    {0, nullptr}};
PyType_Slot kCountingSlots[] = {{Py_tp_traverse, reinterpret_cast<void*>(&CountingItems::traverse)},
                                {Py_tp_clear, reinterpret_cast<void*>(&CountingItems::clear)},
                                {0, nullptr}};
PyType_Slot kCountingPassSlots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&CountingPass::traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(&CountingPass::clear)},
    {0, nullptr}};

}  // namespace
}  // namespace pavix::importers::bindings

PAVIX_BINDINGS(importers_sequences) {
  using namespace pavix::importers::bindings;
  nb::module_ sub = pavix::bind::submodule(m, "importers", "Import pipeline: document assembly");
  auto prepended_items_class =
      nb::class_<PrependedItems>(sub, "PrependedItems", nb::type_slots(kPrependedSlots))
          .def(nb::init<nb::object, nb::object>(), nb::arg("first").none(),
               nb::arg("items").none());
  pavix::py::bind_iterator(prepended_items_class, &PrependedItems::next);
  prepended_items_class.def("close", &PrependedItems::close);
  nb::class_<CountingPass> counting_pass_class(sub, "CountingPass",
                                               nb::type_slots(kCountingPassSlots));
  pavix::py::bind_iterator(counting_pass_class, &CountingPass::next);
  nb::class_<CountingItems>(sub, "CountingItems", nb::type_slots(kCountingSlots))
      .def(nb::init<nb::object>(), nb::arg("items").none())
      .def_prop_ro("_items", &CountingItems::items)
      .def_rw("count", &CountingItems::count)
      // Taken by reference, so that an object whose constructor never ran is refused.
      .def("__iter__", [](CountingItems& items) {
        nb::object iterator = checked(PyObject_GetIter(items.items().ptr()));
        return nb::cast(new CountingPass(nb::find(&items), std::move(iterator)),
                        nb::rv_policy::take_ownership);
      });
}
