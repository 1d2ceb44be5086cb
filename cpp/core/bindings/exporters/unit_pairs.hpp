// What the native exporters' bindings share: the cancellation test of an export body (with
// its turns for Ctrl-C) and the walk over a document's (unit id, Data) pairs.
#pragma once

#include <nanobind/nanobind.h>

#include <string_view>

#include "exporters/cancellation_check.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/import_module.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"

namespace pavix::exporters::binding {

// The test a native export makes before each unit, line, element or archive chunk, with the
// interpreter lock held: raise_if_cancelled(cancellation) of the atomic output module (nothing
// for None), and once a batch (pavix/py/signals.hpp) a turn for the threads waiting for the
// lock and for the handlers of arrived signals (Ctrl-C), so that the export stops within one.
inline CancellationCheck cancellation_check(nanobind::object cancellation) {
  if (cancellation.is_none()) {
    return [turns = pavix::py::BatchTurns()]() mutable { turns.step(); };
  }
  nanobind::object raise_if = pavix::py::checked(pavix::py::import_module("pavix._output.atomic"))
                                  .attr("raise_if_cancelled");
  return [raise_if = std::move(raise_if), cancellation = std::move(cancellation),
          turns = pavix::py::BatchTurns()]() mutable {
    turns.step();
    raise_if(cancellation);
  };
}

// The same test for a write that runs without the interpreter lock (packing an archive): once a
// batch it takes the lock for the turn and for the cancellation test, and costs nothing between.
// Make it and let it go with the lock held.
inline CancellationCheck released_cancellation_check(nanobind::object cancellation) {
  nanobind::object raise_if;
  if (!cancellation.is_none())
    raise_if = pavix::py::checked(pavix::py::import_module("pavix._output.atomic"))
                   .attr("raise_if_cancelled");
  return [raise_if = std::move(raise_if), cancellation = std::move(cancellation),
          turns = pavix::py::BatchTurns()]() mutable {
    if (!turns.due()) return;
    nanobind::gil_scoped_acquire held;
    pavix::py::between_batches();
    if (raise_if.is_valid()) raise_if(cancellation);
  };
}

// Calls `visit(unit_id, unit)` for every pair of `items`, calling `check` (the cancellation
// test and its turns) before each, and closes `items` (when it can be closed) on every path.
// A unit holding a text UTF-8 cannot encode is refused by its id.
template <class Visit>
void for_each_unit(nanobind::handle items, const CancellationCheck& check, Visit visit) {
  namespace nb = nanobind;
  auto close = [&] {
    if (nb::hasattr(items, "close")) items.attr("close")();
  };
  try {
    nb::object iterator = nb::steal(PyObject_GetIter(items.ptr()));
    if (!iterator.is_valid()) pavix::py::throw_pending();
    for (;;) {
      nb::object item = nb::steal(PyIter_Next(iterator.ptr()));
      if (!item.is_valid()) {
        if (PyErr_Occurred()) pavix::py::throw_pending();
        break;
      }
      check();
      pavix::py::expect_tuple_of_size(item, 2, "tuple[str, Data]");
      nb::handle unit_id = PyTuple_GET_ITEM(item.ptr(), 0);
      nb::handle unit = PyTuple_GET_ITEM(item.ptr(), 1);
      pavix::py::naming_unencodable_unit(unit_id.ptr(),
                                         [&] { visit(pavix::py::utf8_view(unit_id), unit); });
    }
  } catch (...) {
    try {
      close();
    } catch (...) {
    }
    throw;
  }
  close();
}

}  // namespace pavix::exporters::binding
