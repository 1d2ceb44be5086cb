// One pass over a native reader that hands out its records in batches (`read_batch`): the
// records one by one, or the batches as they come. The loop over records runs here, so the
// interpreter runs no code per record; the reader is closed exactly once when the pass ends.
#include <nanobind/nanobind.h>

#include <utility>

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pending_error.hpp"

namespace nb = nanobind;

namespace pavix::parsers::bindings {
namespace {

using pavix::py::checked;

// A lazy pass over the batches of a reader. Nothing happens before the first request. At the
// first request a batch size below 1 is a ValueError that ends the pass without touching the
// reader (it stays open and belongs to the caller); otherwise the reader is taken (or, with
// `open_first`, made by calling the source without arguments) and read batch after batch.
// Whatever ends the pass after that (an empty batch, an error of read_batch, a batch that is
// no list, the consumer closing or dropping the pass) calls the reader's close() exactly
// once; close() must return None (TypeError otherwise), and its error replaces the one in
// flight, with that one as its context.
class ReaderPass {
 public:
  ReaderPass(nb::object source, Py_ssize_t batch_size, bool open_first, bool flatten)
      : source_(std::move(source)),
        batch_size_(batch_size),
        open_first_(open_first),
        flatten_(flatten) {}

  ReaderPass(const ReaderPass&) = delete;
  ReaderPass& operator=(const ReaderPass&) = delete;

  ~ReaderPass() {
    if (state_ != State::Running || !reader_.is_valid()) return;
    // Dropped in the middle of a pass: the reader is closed as if the consumer had closed the
    // pass; an error of that close has nobody to go to.
    pavix::py::cleanup_unraisable([this] { finish(); });
  }

  nb::object next() {
    if (state_ == State::Finished) throw nb::stop_iteration();
    pavix::py::ExecutingStep step(busy_, "reader pass already executing");

    if (state_ == State::New) start();
    for (;;) {
      if (flatten_ && batch_.is_valid() && index_ < PyList_GET_SIZE(batch_.ptr())) {
        return nb::borrow(PyList_GET_ITEM(batch_.ptr(), index_++));
      }
      nb::object batch;
      try {
        batch = read_batch();
      } catch (...) {
        pavix::py::raise_after_cleanup([this] { finish(); });
      }
      if (PyList_GET_SIZE(batch.ptr()) == 0) {
        finish();
        throw nb::stop_iteration();
      }
      if (!flatten_) return batch;
      batch_ = std::move(batch);
      index_ = 0;
    }
  }

  void close() {
    if (state_ == State::New) {
      state_ = State::Finished;
      source_.reset();
      return;
    }
    if (state_ == State::Running) finish();
  }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    const ReaderPass* pass = nb::inst_ptr<ReaderPass>(self);
    Py_VISIT(pass->source_.ptr());
    Py_VISIT(pass->reader_.ptr());
    Py_VISIT(pass->batch_.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }

  static int clear(PyObject* self) {
    ReaderPass* pass = nb::inst_ptr<ReaderPass>(self);
    // Cleared as part of garbage: nothing is closed any more.
    pass->state_ = State::Finished;
    pass->source_.reset();
    pass->reader_.reset();
    pass->batch_.reset();
    return 0;
  }

 private:
  enum class State { New, Running, Finished };

  void start() {
    if (batch_size_ < 1) {
      state_ = State::Finished;
      source_.reset();
      throw nb::value_error("batch_size must be at least 1");
    }
    const nb::object source = std::move(source_);
    if (open_first_) {
      state_ = State::Finished;  // until a reader exists there is nothing to close
      reader_ = checked(PyObject_CallNoArgs(source.ptr()));
    } else {
      reader_ = source;
    }
    state_ = State::Running;
  }

  nb::object read_batch() {
    static PyObject* const read_batch_name = PyUnicode_InternFromString("read_batch");
    const nb::object size = checked(PyLong_FromSsize_t(batch_size_));
    nb::object batch =
        checked(PyObject_CallMethodOneArg(reader_.ptr(), read_batch_name, size.ptr()));
    if (!PyList_Check(batch.ptr())) pavix::py::throw_expected("list", batch.ptr());
    return batch;
  }

  // Ends the pass and closes the reader; an error of the close propagates.
  void finish() {
    static PyObject* const close_name = PyUnicode_InternFromString("close");
    state_ = State::Finished;
    batch_.reset();
    const nb::object reader = std::move(reader_);
    if (!reader.is_valid()) return;
    const nb::object result = checked(PyObject_CallMethodNoArgs(reader.ptr(), close_name));
    if (!result.is_none()) pavix::py::throw_expected("None", result.ptr());
  }

  nb::object source_;  // the reader, or what opens it, until the pass starts
  nb::object reader_;  // the reader, while the pass runs
  nb::object batch_;   // the batch being handed out, record by record
  Py_ssize_t index_ = 0;
  Py_ssize_t batch_size_;
  bool open_first_;
  bool flatten_;
  State state_ = State::New;
  bool busy_ = false;
};

PyType_Slot kReaderPassSlots[] = {{Py_tp_traverse, reinterpret_cast<void*>(&ReaderPass::traverse)},
                                  {Py_tp_clear, reinterpret_cast<void*>(&ReaderPass::clear)},
                                  {0, nullptr}};

}  // namespace
}  // namespace pavix::parsers::bindings

PAVIX_BINDINGS(parsers_reader_pass) {
  using pavix::parsers::bindings::ReaderPass;
  nb::module_ sub = m.def_submodule("parsers", "Extraction frame: projection and batching");
  nb::class_<ReaderPass>(sub, "ReaderPass",
                         nb::type_slots(pavix::parsers::bindings::kReaderPassSlots))
      .def("__iter__", [](nb::handle self) { return self; })
      .def("__next__", &ReaderPass::next)
      .def("close", &ReaderPass::close);
  // records(reader, batch_size): the records of a reader, one by one.
  sub.def(
      "reader_records",
      [](nb::object reader, Py_ssize_t batch_size) {
        return new ReaderPass(std::move(reader), batch_size, false, true);
      },
      nb::arg("reader").none(), nb::arg("batch_size"), nb::rv_policy::take_ownership);
  // The records of the reader that `open_reader()` returns at the first request, one by one
  // (`flatten`) or a batch at a time.
  sub.def(
      "opened_reader_pass",
      [](nb::object open_reader, Py_ssize_t batch_size, bool flatten) {
        return new ReaderPass(std::move(open_reader), batch_size, true, flatten);
      },
      nb::arg("open_reader").none(), nb::arg("batch_size"), nb::arg("flatten"),
      nb::rv_policy::take_ownership);
}
