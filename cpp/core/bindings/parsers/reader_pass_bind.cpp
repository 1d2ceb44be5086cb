// One pass over a native reader that hands out its records in batches (`read_batch`): the
// records one by one, or the batches as they come. The loop over records runs here, so the
// interpreter runs no code per record; the reader is closed exactly once when the pass ends.
// A reader that projects its units as it builds them (`_read_projected_batch`) is read with
// the caller's projection options, and the inline codes of its units rendered here.
#include <nanobind/nanobind.h>

#include <exception>
#include <utility>

#include "bindings/parsers/extraction_options.hpp"
#include "bindings/parsers/unit_projection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/iterator_protocol.hpp"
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
//
// With projection options, batches come from _read_projected_batch(batch_size, options) as
// lists of (unit id, Data) pairs, and with include_tags every unit that has inline codes is
// rendered in place before it is handed out. A unit whose rendering fails ends the pass as a
// failing read does, after the units before it (in the batches handed out whole, the batch
// is cut before that unit and the failure comes with the next request).
class ReaderPass {
 public:
  ReaderPass(nb::object source, Py_ssize_t batch_size, bool open_first, bool flatten)
      : source_(std::move(source)),
        batch_size_(batch_size),
        open_first_(open_first),
        flatten_(flatten) {}

  ReaderPass(nb::object source, Py_ssize_t batch_size, bool open_first, bool flatten,
             nb::object options, const Projection& projection)
      : ReaderPass(std::move(source), batch_size, open_first, flatten) {
    options_ = std::move(options);
    render_ = projection.include_tags;
    rendering_ = projection.rendering;
  }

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
    pavix::py::ExecutingStep step(busy_, "reader pass");

    if (state_ == State::New) start();
    for (;;) {
      if (flatten_ && batch_.is_valid() && index_ < PyList_GET_SIZE(batch_.ptr())) {
        nb::object item = nb::borrow(PyList_GET_ITEM(batch_.ptr(), index_++));
        try {
          render(item);
        } catch (...) {
          pavix::py::raise_after_cleanup([this] { finish(); });
        }
        return item;
      }
      nb::object batch;
      try {
        if (deferred_) std::rethrow_exception(std::exchange(deferred_, nullptr));
        batch = read_batch();
        if (!flatten_) render_batch(batch);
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

  // Refused while a next() is running (its reader works without the lock, so another thread
  // can get here): closing the reader under it would free what it reads with.
  void close() {
    pavix::py::ExecutingStep step(busy_, "reader pass");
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
    Py_VISIT(pass->options_.ptr());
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
    pass->options_.reset();
    pass->deferred_ = nullptr;
    return 0;
  }

 private:
  enum class State { New, Running, Finished };

  void start() {
    if (batch_size_ < 1) {
      state_ = State::Finished;
      source_.reset();
      throw_error(ErrorCode::value_below_minimum, "batch_size", 1);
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
    static PyObject* const read_projected_name =
        PyUnicode_InternFromString("_read_projected_batch");
    const nb::object size = checked(PyLong_FromSsize_t(batch_size_));
    nb::object batch;
    if (options_.is_valid()) {
      PyObject* arguments[] = {reader_.ptr(), size.ptr(), options_.ptr()};
      batch = checked(PyObject_VectorcallMethod(read_projected_name, arguments,
                                                3 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
    } else {
      batch = checked(PyObject_CallMethodOneArg(reader_.ptr(), read_batch_name, size.ptr()));
    }
    if (!PyList_Check(batch.ptr())) pavix::py::throw_expected("list", batch.ptr());
    return batch;
  }

  // The inline codes of a projected pair's unit rendered as markup, when asked for.
  void render(nb::handle item) const {
    if (!render_) return;
    if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
      pavix::py::throw_expected("tuple[str, pavix.data.structure.Data]", item.ptr());
    render_if_tagged(PyTuple_GET_ITEM(item.ptr(), 1), rendering_);
  }

  // Renders the pairs of a whole batch; a failure after some pairs cuts the batch before the
  // failing pair and waits for the next request.
  void render_batch(nb::handle batch) {
    if (!render_) return;
    const Py_ssize_t count = PyList_GET_SIZE(batch.ptr());
    for (Py_ssize_t i = 0; i < count; ++i) {
      try {
        render(PyList_GET_ITEM(batch.ptr(), i));
      } catch (...) {
        if (i == 0) throw;
        pavix::py::translate_current_exception();
        deferred_ = std::make_exception_ptr(nb::python_error());
        if (PyList_SetSlice(batch.ptr(), i, count, nullptr) < 0) pavix::py::throw_pending();
        return;
      }
    }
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

  nb::object source_;   // the reader, or what opens it, until the pass starts
  nb::object reader_;   // the reader, while the pass runs
  nb::object batch_;    // the batch being handed out, record by record
  nb::object options_;  // the projection options of a projecting reader; unset: none
  bool render_ = false;
  Rendering rendering_;
  std::exception_ptr deferred_;  // a rendering failure after the pairs of the last batch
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
  nb::module_ sub =
      pavix::bind::submodule(m, "parsers", "Extraction frame: projection and batching");
  nb::class_<ReaderPass> reader_pass_class(
      sub, "ReaderPass", nb::type_slots(pavix::parsers::bindings::kReaderPassSlots));
  pavix::py::bind_iterator(reader_pass_class, &ReaderPass::next);
  reader_pass_class.def("close", &ReaderPass::close);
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
  // The units of a projecting reader (or, with `open_first`, of the reader `source()` returns
  // at the first request) read with `options` (a ProjectionOptions), `native_syntax` being
  // the reader's markup: one by one (`flatten`) or a batch at a time.
  sub.def(
      "projected_reader_pass",
      [](nb::object source, Py_ssize_t batch_size, nb::handle options, nb::handle native_syntax,
         bool open_first, bool flatten) {
        const pavix::parsers::bindings::Projection projection =
            pavix::parsers::bindings::read_projection(options, native_syntax);
        return new ReaderPass(std::move(source), batch_size, open_first, flatten,
                              nb::borrow(options), projection);
      },
      nb::arg("source").none(), nb::arg("batch_size"), nb::arg("options").none(),
      nb::arg("native_syntax").none(), nb::arg("open_first"), nb::arg("flatten"),
      nb::rv_policy::take_ownership);
}
