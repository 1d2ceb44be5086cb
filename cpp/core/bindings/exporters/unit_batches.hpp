// The batch road of the writers that read a document's units themselves (JSON i18n, CSV): the
// (unit id, Data) pairs are read a batch at a time with the interpreter lock held, then the
// batch is projected and written without it.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/unencodable_unit.hpp"

namespace pavix::exporters::binding {

// Each unit read goes into a `Pending` slot; slots are reused from batch to batch.
template <class Pending>
class UnitBatches {
 public:
  // Units read with the lock held before it is let go: enough to make handing the lock over
  // rare, few enough to keep the batch in cache.
  static constexpr std::size_t kBatchUnits = 512;

  // Calls `read(item, pending)` for every pair of `items` in order with the lock held (the
  // pair is kept alive with its batch), then `write(pending)` for each unit of the batch
  // without the lock. A failure to read a unit comes after the units read before it were
  // written; a signal's handler (Ctrl-C) runs after each batch.
  template <class Read, class Write>
  void run(nanobind::handle items, Read read, Write write) {
    pavix::py::Ref iterator(PyObject_GetIter(items.ptr()));
    if (!iterator) pavix::py::throw_pending();
    for (bool more = true; more;) {
      held_.clear();
      count_ = 0;
      std::exception_ptr failure;
      try {
        while (count_ < kBatchUnits && (more = read_next(iterator.get(), read))) {
        }
      } catch (...) {
        failure = std::current_exception();
        more = false;
      }
      pavix::py::run_released([&] {
        for (std::size_t i = 0; i < count_; ++i) write(pending_[i]);
      });
      if (failure) std::rethrow_exception(failure);
      pavix::py::handle_signals();
    }
  }

  // What the views of the batch being read point into, kept alive until it is written.
  std::vector<pavix::py::Ref>& held() { return held_; }

 private:
  template <class Read>
  bool read_next(PyObject* iterator, Read& read) {
    pavix::py::Ref item(PyIter_Next(iterator));
    if (!item) {
      if (PyErr_Occurred()) pavix::py::throw_pending();
      return false;
    }
    if (pending_.size() == count_) pending_.emplace_back();
    // A unit holding a text UTF-8 cannot encode is refused by its id.
    PyObject* unit_id = PyTuple_Check(item.get()) && PyTuple_GET_SIZE(item.get()) == 2
                            ? PyTuple_GET_ITEM(item.get(), 0)
                            : item.get();
    pavix::py::naming_unencodable_unit(unit_id, [&] { read(item.get(), pending_[count_]); });
    ++count_;
    // A pair's views point into its two items, not into the tuple: keeping the items alone
    // lets a dict's items iterator reuse its tuple instead of making one per unit.
    if (PyTuple_CheckExact(item.get()) && PyTuple_GET_SIZE(item.get()) == 2) {
      held_.push_back(pavix::py::Ref::borrow(PyTuple_GET_ITEM(item.get(), 0)));
      held_.push_back(pavix::py::Ref::borrow(PyTuple_GET_ITEM(item.get(), 1)));
    } else {
      held_.push_back(std::move(item));
    }
    return true;
  }

  std::vector<pavix::py::Ref> held_;
  std::vector<Pending> pending_;
  std::size_t count_ = 0;
};

}  // namespace pavix::exporters::binding
