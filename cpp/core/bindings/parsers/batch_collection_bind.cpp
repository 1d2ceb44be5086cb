// Filling one batch of the asynchronous extraction bridge on its worker thread: the loop over
// the items of a batch runs here, testing the bridge's stop event before every item.
#include <nanobind/nanobind.h>

#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pending_error.hpp"

namespace nb = nanobind;

namespace pavix::parsers::bindings {
namespace {

using pavix::py::checked;

// How the filling of a batch ended; the values are those the bridge's Python side reads.
enum Outcome { kFull = 0, kExhausted = 1, kFailed = 2, kStopped = 3 };

// Takes up to `batch_size` items from `iterator`. Before each item the stop event is tested;
// once it is set the filling stops. Returns (items, outcome, error): the items taken, how it
// ended, and the exception that taking an item raised (any exception whatever, the
// interpreter's interrupts included), or None. An object that is not an iterator fails as
// next() would, with a TypeError returned as the error.
nb::tuple collect_batch(nb::handle iterator, Py_ssize_t batch_size, nb::handle stop_event) {
  static PyObject* const is_set_name = PyUnicode_InternFromString("is_set");
  if (batch_size < 1) throw_error(ErrorCode::value_below_minimum, "batch_size", 1);
  nb::object items = checked(PyList_New(0));
  auto result = [&](Outcome outcome, nb::handle error) {
    return nb::make_tuple(items, static_cast<int>(outcome), error);
  };
  auto failure = [&]() {
    const py::PendingError error = py::PendingError::fetch();
    return result(kFailed, nb::borrow(error.value));
  };
  if (!PyIter_Check(iterator.ptr())) {
    py::set_error(ErrorCode::not_an_iterator,
                  std::string_view(Py_TYPE(iterator.ptr())->tp_name).substr(0, 200));
    return failure();
  }
  while (PyList_GET_SIZE(items.ptr()) < batch_size) {
    const nb::object stopped = checked(PyObject_CallMethodNoArgs(stop_event.ptr(), is_set_name));
    const int stop = PyObject_IsTrue(stopped.ptr());
    if (stop < 0) pavix::py::throw_pending();
    if (stop) return result(kStopped, nb::none());
    PyObject* item = PyIter_Next(iterator.ptr());
    if (!item) {
      if (PyErr_Occurred()) return failure();
      return result(kExhausted, nb::none());
    }
    const int appended = PyList_Append(items.ptr(), item);
    Py_DECREF(item);
    if (appended < 0) pavix::py::throw_pending();
  }
  return result(kFull, nb::none());
}

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_batches) {
  nb::module_ sub =
      pavix::bind::submodule(m, "parsers", "Extraction frame: projection and batching");
  sub.def("collect_batch", &pavix::parsers::bindings::collect_batch, nb::arg("iterator").none(),
          nb::arg("batch_size"), nb::arg("stop_event").none());
}
