// The consumer side of the asynchronous extraction bridge at the speed of a C call. A bridge
// hands out the items of the batch in hand one `__anext__` at a time; that step is most of
// the work per item, so it runs here and finishes without running interpreter code.
// Everything else (waiting for batches, errors, the end, closing) is the bridge's Python
// coroutine `_next_awaitable`, run when the batch in hand is used up.
#include <nanobind/nanobind.h>

#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/raise_object.hpp"

namespace nb = nanobind;

namespace pavix::parsers::bindings {
namespace {

// ---------------------------------------------------------------------------------------
// The awaitable that `__anext__` returns. Like a coroutine it does nothing until it is first
// sent to (awaited): then, when the bridge's batch in hand still has an item, it takes that
// item and finishes with it at once; otherwise it starts the bridge's coroutine
// `_next_awaitable` and passes every later send, throw and close on to it, as `await` would.
// So an awaitable that is cancelled, closed or dropped before it runs takes no item, and
// items are taken in the order the awaitables run. It has the methods of a coroutine (send,
// throw, close, __await__), so asyncio accepts it wherever a coroutine is expected;
// awaiting it from a coroutine takes the interpreter's send slot, with no StopIteration made.
struct NextItem {
  PyObject_HEAD PyObject* bridge;  // owned until the first send; then null
  PyObject* waiting;               // owned: the bridge's coroutine, while it runs
  bool finished;                   // a value, an error or a close has ended it
};

PyTypeObject* next_item_type = nullptr;

struct BridgeCursor;
PySendResult take_from_batch(PyObject* bridge, PyObject** result);

// One awaitable is made and dropped per item. A few dropped ones are kept and made again
// from their memory: the step per item then neither allocates nor counts as a new container
// towards the cyclic collector. The worker's batches keep the collector's count above its
// threshold, so an allocation here would start a collection walking them after every batch.
constexpr int kKeptAwaitables = 8;
NextItem* kept_awaitables[kKeptAwaitables];
int kept_count = 0;

PyObject* next_item_new(PyObject* bridge) {
  NextItem* next = nullptr;
  if (kept_count > 0) {
    next = kept_awaitables[--kept_count];
    PyObject_Init(reinterpret_cast<PyObject*>(next), next_item_type);
  } else {
    next = PyObject_GC_New(NextItem, next_item_type);
    if (!next) return nullptr;
  }
  next->bridge = Py_NewRef(bridge);
  next->waiting = nullptr;
  next->finished = false;
  PyObject_GC_Track(next);
  return reinterpret_cast<PyObject*>(next);
}

NextItem* as_next(PyObject* self) {
  return reinterpret_cast<NextItem*>(self);
}

int next_item_traverse(PyObject* self, visitproc visit, void* arg) {
  Py_VISIT(as_next(self)->bridge);
  Py_VISIT(as_next(self)->waiting);
  Py_VISIT(Py_TYPE(self));
  return 0;
}

int next_item_clear(PyObject* self) {
  Py_CLEAR(as_next(self)->bridge);
  Py_CLEAR(as_next(self)->waiting);
  return 0;
}

void next_item_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  PyObject_GC_UnTrack(self);
  next_item_clear(self);
  if (kept_count < kKeptAwaitables) {
    kept_awaitables[kept_count++] = as_next(self);
  } else {
    PyObject_GC_Del(self);
  }
  Py_DECREF(type);
}

// One step: the first send takes an item or starts the bridge's coroutine; later sends go to
// that coroutine. PYGEN_RETURN gives the item, PYGEN_NEXT what the coroutine yields to the
// event loop, PYGEN_ERROR an exception (StopAsyncIteration at the end).
PySendResult next_item_send(PyObject* self, PyObject* argument, PyObject** result) {
  static PyObject* const slow_name = PyUnicode_InternFromString("_next_awaitable");
  NextItem* next = as_next(self);
  if (!next->waiting) {
    if (next->finished || !next->bridge) {
      py::set_error(ErrorCode::awaitable_reused);
      *result = nullptr;
      return PYGEN_ERROR;
    }
    PyObject* bridge = next->bridge;
    next->bridge = nullptr;
    const PySendResult taken = take_from_batch(bridge, result);
    if (taken == PYGEN_RETURN) {
      next->finished = true;
      Py_DECREF(bridge);
      return taken;
    }
    next->waiting = PyObject_CallMethodNoArgs(bridge, slow_name);
    Py_DECREF(bridge);
    if (!next->waiting) {
      next->finished = true;
      *result = nullptr;
      return PYGEN_ERROR;
    }
    argument = Py_None;  // a coroutine that has not started takes only None
  }
  const PySendResult status = PyIter_Send(next->waiting, argument, result);
  if (status != PYGEN_NEXT) {
    next->finished = true;
    Py_CLEAR(next->waiting);
  }
  return status;
}

// The step as the iterator protocol has it: a yielded value is returned, the item comes as
// StopIteration carrying it.
PyObject* step_as_iteration(PyObject* self, PyObject* argument) {
  PyObject* result = nullptr;
  const PySendResult status = next_item_send(self, argument, &result);
  if (status != PYGEN_RETURN) return result;
  // Built with the item as its one argument, so a tuple or an exception arrives unchanged.
  PyObject* stop = PyObject_CallOneArg(PyExc_StopIteration, result);
  Py_DECREF(result);
  if (!stop) return nullptr;
  py::raise_object(PyExc_StopIteration, stop);
  Py_DECREF(stop);
  return nullptr;
}

PyObject* next_item_iternext(PyObject* self) {
  return step_as_iteration(self, Py_None);
}

PyObject* next_item_send_method(PyObject* self, PyObject* argument) {
  return step_as_iteration(self, argument);
}

PyObject* next_item_self(PyObject* self) {
  return Py_NewRef(self);
}

// throw(exception) or throw(type[, value[, traceback]]): passed on to the running coroutine;
// an awaitable that has not run takes nothing and raises the exception, as a coroutine that
// has not started does.
PyObject* next_item_throw(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  static PyObject* const throw_name = PyUnicode_InternFromString("throw");
  NextItem* next = as_next(self);
  if (nargs < 1 || nargs > 3) {
    py::set_error(ErrorCode::throw_argument_count);
    return nullptr;
  }
  if (next->waiting) {
    PyObject* call[4] = {next->waiting, nullptr, nullptr, nullptr};
    for (Py_ssize_t i = 0; i < nargs; ++i) call[i + 1] = args[i];
    PyObject* result =
        PyObject_VectorcallMethod(throw_name, call, static_cast<size_t>(nargs + 1), nullptr);
    if (!result) {
      next->finished = true;
      Py_CLEAR(next->waiting);
    }
    return result;
  }
  PyObject* type = args[0];
  PyObject* value = nargs > 1 ? args[1] : nullptr;
  // As a coroutine's throw: only an exception class or instance can be raised.
  if (!PyExceptionInstance_Check(type) && !PyExceptionClass_Check(type)) {
    py::set_error(ErrorCode::exception_class_expected, Py_TYPE(type)->tp_name);
    return nullptr;
  }
  next->finished = true;
  Py_CLEAR(next->bridge);
  if (PyExceptionInstance_Check(type)) {
    py::raise_object(reinterpret_cast<PyObject*>(Py_TYPE(type)), type);
  } else {
    py::raise_object(type, value == Py_None ? nullptr : value);
  }
  return nullptr;
}

PyObject* next_item_close(PyObject* self, PyObject* /*unused*/) {
  static PyObject* const close_name = PyUnicode_InternFromString("close");
  NextItem* next = as_next(self);
  next->finished = true;
  Py_CLEAR(next->bridge);
  if (next->waiting) {
    PyObject* waiting = next->waiting;
    next->waiting = nullptr;
    PyObject* result = PyObject_CallMethodNoArgs(waiting, close_name);
    Py_DECREF(waiting);
    return result;
  }
  Py_RETURN_NONE;
}

PyMethodDef kNextItemMethods[] = {
    {"send", next_item_send_method, METH_O, nullptr},
    {"throw", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&next_item_throw)),
     METH_FASTCALL, nullptr},
    {"close", next_item_close, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}};

PyType_Slot kNextItemSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(&next_item_dealloc)},
                                {Py_tp_traverse, reinterpret_cast<void*>(&next_item_traverse)},
                                {Py_tp_clear, reinterpret_cast<void*>(&next_item_clear)},
                                {Py_tp_iter, reinterpret_cast<void*>(&next_item_self)},
                                {Py_tp_iternext, reinterpret_cast<void*>(&next_item_iternext)},
                                {Py_am_await, reinterpret_cast<void*>(&next_item_self)},
                                {Py_am_send, reinterpret_cast<void*>(&next_item_send)},
                                {Py_tp_methods, kNextItemMethods},
                                {0, nullptr}};

PyType_Spec kNextItemSpec = {"pavix.pavixcore.parsers.NextItem", sizeof(NextItem), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, kNextItemSlots};

// ---------------------------------------------------------------------------------------
// The fields of the bridge that the step per item reads and writes: the batch in hand, the
// index of its next item and whether the bridge has begun closing. The bridge's Python code
// reads and assigns them as `_current_batch`, `_batch_index` and `_closed`.
struct BridgeCursor {
  nb::object current_batch = nb::steal(PyList_New(0));  // always a list
  Py_ssize_t batch_index = 0;
  bool closed = false;

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    Py_VISIT(nb::inst_ptr<BridgeCursor>(self)->current_batch.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }

  static int clear(PyObject* self) {
    if (!nb::inst_ready(self)) return 0;
    BridgeCursor* cursor = nb::inst_ptr<BridgeCursor>(self);
    cursor->current_batch = nb::steal(PyList_New(0));
    cursor->batch_index = 0;
    return 0;
  }

  // `__anext__`: an awaitable that takes the next item when it runs (see NextItem).
  static PyObject* anext(PyObject* self) { return next_item_new(self); }
};

PySendResult take_from_batch(PyObject* bridge, PyObject** result) {
  if (nb::inst_ready(bridge)) {
    BridgeCursor* cursor = nb::inst_ptr<BridgeCursor>(bridge);
    PyObject* batch = cursor->current_batch.ptr();
    if (!cursor->closed && cursor->batch_index >= 0 &&
        cursor->batch_index < PyList_GET_SIZE(batch)) {
      *result = Py_NewRef(PyList_GET_ITEM(batch, cursor->batch_index));
      ++cursor->batch_index;
      return PYGEN_RETURN;
    }
  }
  *result = nullptr;
  return PYGEN_NEXT;  // nothing in hand: the bridge's coroutine must run
}

PyType_Slot kBridgeCursorSlots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&BridgeCursor::traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(&BridgeCursor::clear)},
    {Py_am_anext, reinterpret_cast<void*>(&BridgeCursor::anext)},
    {0, nullptr}};

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_bridge_cursor) {
  using namespace pavix::parsers::bindings;
  nb::module_ sub =
      pavix::bind::submodule(m, "parsers", "Extraction frame: projection and batching");
  next_item_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&kNextItemSpec));
  if (!next_item_type) pavix::py::throw_pending();
  kept_count = 0;  // awaitables kept by an earlier set-up of the module are not of this type
  sub.attr("NextItem") = nb::borrow(reinterpret_cast<PyObject*>(next_item_type));
  nb::class_<BridgeCursor>(sub, "BridgeCursor", nb::type_slots(kBridgeCursorSlots))
      .def(nb::init<>())
      .def_prop_rw(
          "_current_batch", [](const BridgeCursor& cursor) { return cursor.current_batch; },
          [](BridgeCursor& cursor, nb::handle batch) {
            if (!PyList_Check(batch.ptr())) pavix::py::throw_expected("list", batch.ptr());
            cursor.current_batch = nb::borrow(batch);
          },
          nb::arg("batch").none())
      .def_rw("_batch_index", &BridgeCursor::batch_index)
      .def_rw("_closed", &BridgeCursor::closed);
  // The awaitable of `__anext__`, for the Python method of that name.
  sub.def(
      "next_item",
      [](nb::handle bridge) {
        // The type first: only an instance of the cursor class has the state inst_ready reads.
        if (!PyObject_TypeCheck(bridge.ptr(),
                                reinterpret_cast<PyTypeObject*>(nb::type<BridgeCursor>().ptr())) ||
            !nb::inst_ready(bridge))
          pavix::py::throw_expected("pavix.parsers.async_bridge.AsyncExtractionBridge",
                                    bridge.ptr());
        return nb::steal(next_item_new(bridge.ptr()));
      },
      nb::arg("bridge").none());
  // A class derived in Python that declares `__anext__` (so that its interface shows it) gets
  // the interpreter's generic slot, which calls that method. This puts the native step back
  // into the slot that `async for` uses; the method and the slot return the same awaitable.
  sub.def(
      "install_native_step",
      [](nb::handle cls) {
        auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
        if (!PyType_Check(cls.ptr()) ||
            !PyType_IsSubtype(type,
                              reinterpret_cast<PyTypeObject*>(nb::type<BridgeCursor>().ptr())) ||
            !type->tp_as_async)
          pavix::py::throw_expected("subclass of BridgeCursor", cls.ptr());
        type->tp_as_async->am_anext = &BridgeCursor::anext;
        PyType_Modified(type);
      },
      nb::arg("cls").none());
}
