// The iteration half of the items wrapper of a streamed document whose source file can be
// converted directly: it hands on the (unit id, Data) pairs of the underlying iterator,
// checking each, and closes the iterator and the source reader exactly once. The loop over
// units runs here; the export decision (once per document) is the wrapper's Python code.
#include <nanobind/nanobind.h>

#include <utility>

#include "bindings/parsers/source_closing.hpp"
#include "bindings/parsers/unit_projection.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pending_error.hpp"

namespace nb = nanobind;

namespace pavix::parsers::bindings {
namespace {

using pavix::py::checked;

// States: fresh (not started, not closed), started (an item was asked for), exporting (set
// by the wrapper's export while the native conversion runs), closed. Closing happens once:
// at the end of the items, on an error of the iterator or of an item's shape, or by close().
// The underlying iterator runs interpreter code and may let the lock go, so another thread
// can reach the wrapper meanwhile: next() and close() borrow it, and a close() refused while
// a step runs leaves the items open, so the step's consumer reads on to the end. A close()
// between two steps of a consumer that has started reading makes its next step raise: a writer
// must never take the owner's close for the end of the document and write a shorter file.
class PassThroughItems {
 public:
  PassThroughItems(nb::object items, nb::object close_source)
      : items_(std::move(items)), close_source_(std::move(close_source)) {}

  PassThroughItems(const PassThroughItems&) = delete;
  PassThroughItems& operator=(const PassThroughItems&) = delete;

  nb::object next() {
    if (closed_) {
      if (started_ && !ended_) pavix::throw_error(ErrorCode::stream_items_closed);
      throw nb::stop_iteration();
    }
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    started_ = true;
    nb::object item;
    bool exhausted = false;
    try {
      item = nb::steal(PyIter_Next(items_.ptr()));
      if (item.is_valid()) {
        check_pair(item);
      } else if (PyErr_Occurred()) {
        pavix::py::throw_pending();
      } else {
        exhausted = true;
      }
    } catch (...) {
      ended_ = true;
      pavix::py::raise_after_cleanup([this] { finish(); }, failure_naming_);
    }
    if (exhausted) {
      ended_ = true;
      finish();
      throw nb::stop_iteration();
    }
    return item;
  }

  // A second loop over items that were read to their end, converted or closed would
  // silently get nothing (a second export would write an empty file): it is refused.
  static nb::handle iter(nb::handle self) {
    if (nb::inst_ptr<PassThroughItems>(self)->closed_)
      pavix::throw_error(ErrorCode::stream_items_consumed);
    return self;
  }

  void close() {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    finish();
  }

  // Closes the underlying iterator (when it has close()) and then the source reader; the
  // source is closed even when closing the iterator fails, and that failure goes on.
  void finish() {
    if (closed_) return;
    closed_ = true;
    const nb::object items = items_;
    const nb::object close_source = close_source_;
    try {
      close_if_closable(items);
    } catch (...) {
      pavix::py::raise_after_cleanup([&] { checked(PyObject_CallNoArgs(close_source.ptr())); });
    }
    checked(PyObject_CallNoArgs(close_source.ptr()));
  }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    const PassThroughItems* wrapper = nb::inst_ptr<PassThroughItems>(self);
    Py_VISIT(wrapper->items_.ptr());
    Py_VISIT(wrapper->close_source_.ptr());
    Py_VISIT(wrapper->failure_naming_.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }

  static int clear(PyObject* self) {
    if (!nb::inst_ready(self)) return 0;
    PassThroughItems* wrapper = nb::inst_ptr<PassThroughItems>(self);
    wrapper->closed_ = true;
    wrapper->items_ = nb::none();
    wrapper->close_source_ = nb::none();
    wrapper->failure_naming_ = nb::none();
    return 0;
  }

  nb::object items_;         // the underlying iterator of pairs
  nb::object close_source_;  // closes the source reader; called once, by the first close()
  // Names the file read in a failure of the items (changes the exception in place); set by
  // the reading function that made them. None: the failure goes on as it is.
  nb::object failure_naming_ = nb::none();
  bool started_ = false;
  bool ended_ = false;  // the items ran out or failed, rather than being closed midway
  bool closed_ = false;
  bool exporting_ = false;

 private:
  pavix::py::BorrowFlag borrow_;
  static void check_pair(nb::handle item) {
    static const char* const kPair = "tuple[str, pavix.data.structure.Data]";
    if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
      pavix::py::throw_expected(kPair, item.ptr());
    pavix::py::expect_str(PyTuple_GET_ITEM(item.ptr(), 0));
    expect_data(PyTuple_GET_ITEM(item.ptr(), 1));
  }
};

PyType_Slot kPassThroughItemsSlots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&PassThroughItems::traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(&PassThroughItems::clear)},
    {0, nullptr}};

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_pass_through_items) {
  using pavix::parsers::bindings::PassThroughItems;
  nb::module_ sub =
      pavix::bind::submodule(m, "parsers", "Extraction frame: projection and batching");
  nb::class_<PassThroughItems>(sub, "PassThroughItems",
                               nb::type_slots(pavix::parsers::bindings::kPassThroughItemsSlots))
      .def(
          "__init__",
          [](PassThroughItems* self, nb::object items, nb::object close_source) {
            if (!PyIter_Check(items.ptr())) pavix::py::throw_expected("iterator", items.ptr());
            if (!PyCallable_Check(close_source.ptr()))
              pavix::py::throw_expected("callable", close_source.ptr());
            new (self) PassThroughItems(std::move(items), std::move(close_source));
          },
          nb::arg("items").none(), nb::arg("close_source").none())
      .def("__iter__", &PassThroughItems::iter)
      .def("__next__", &PassThroughItems::next)
      .def("close", &PassThroughItems::close)
      .def_ro("_items", &PassThroughItems::items_)
      .def_ro("_close_source", &PassThroughItems::close_source_)
      .def_rw("_started", &PassThroughItems::started_)
      .def_rw("_closed", &PassThroughItems::closed_)
      .def_rw("_exporting", &PassThroughItems::exporting_)
      .def_rw("_failure_naming", &PassThroughItems::failure_naming_);
}
