// pavixcore.export_projection: the pass every writer makes over a document's units before it
// writes them. Each (unit id, Data) pair of the source is checked and handed on; a unit that
// holds tag records (its own or a target's) is replaced by its resolved or literalized copy
// from pavix.placeholders. Lazy like the writer's draw: nothing is read before the first
// pair is asked for, and the source iterator is closed when the pass ends, fails, is closed
// or is dropped half-way. Closed before its source ended, the pass refuses every later step
// instead of ending as the document would.
#include <nanobind/nanobind.h>

#include <string>

#include "bindings/exporters/projected_unit.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/close_if_closable.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/exception_note.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

using pavix::py::Ref;

class ProjectedItems {
 public:
  ProjectedItems(nb::object source, bool resolve, nb::handle file, bool keep_unplaced_codes)
      : source_(std::move(source)),
        file_(file.is_none() ? std::string() : pavix::py::utf8_copy(file)),
        resolve_(resolve),
        unplaced_(keep_unplaced_codes ? pavix::placeholder::UnplacedCodes::kept
                                      : pavix::placeholder::UnplacedCodes::dropped) {}
  ProjectedItems(const ProjectedItems&) = delete;
  ProjectedItems& operator=(const ProjectedItems&) = delete;

  ~ProjectedItems() {
    if (!iterator_) return;
    // Dropped half-way: the source is closed as the pass would close it.
    try {
      finish();
    } catch (nb::python_error& error) {
      error.discard_as_unraisable("closing the source of an export projection");
    } catch (...) {
    }
  }

  // The source runs interpreter code and may let the lock go: a close() from another thread
  // meanwhile is refused ("Already borrowed") and changes nothing, so the source is neither
  // released under the running step nor the pass ended early. A close() that went through
  // before the source ended makes every later step raise: a writer between two steps must
  // not take it for the end of the document.
  nb::object next() {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    if (closed_) pavix::throw_error(pavix::ErrorCode::export_projection_closed);
    if (done_) throw nb::stop_iteration();
    Ref pair;
    try {
      pair = next_pair();
    } catch (...) {
      // A failing pass closes its source before the error reaches the writer.
      done_ = true;
      try {
        finish();
      } catch (...) {
      }
      throw;
    }
    if (!pair) {
      finish();
      throw nb::stop_iteration();
    }
    return nb::steal(pair.release());
  }

  void close() {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    if (!done_) closed_ = true;
    finish();
  }

 private:
  void finish() {
    done_ = true;
    Ref iterator = std::move(iterator_);
    if (!iterator) return;
    pavix::py::close_if_closable(iterator.get());
  }

  // The next projected pair, or null at the end of the source.
  Ref next_pair() {
    if (!iterator_) {
      iterator_ = Ref(PyObject_GetIter(source_.ptr()));
      if (!iterator_) pavix::py::throw_pending();
    }
    Ref item(PyIter_Next(iterator_.get()));
    if (!item) {
      if (PyErr_Occurred()) pavix::py::throw_pending();
      return item;
    }
    const auto [unit_id, unit] = pavix::exporters::expect_unit_pair(item.get());
    Ref result;
    try {
      result = pavix::exporters::projected_unit(unit, resolve_, unit_id, unplaced_);
    } catch (...) {
      // A unit whose translation cannot be written is placed in the file it was read from.
      if (file_.empty()) throw;
      pavix::py::rethrow_with_note(
          pavix::py::unit_location_note(file_, pavix::py::utf8_copy(nb::handle(unit_id))));
    }
    if (result.get() == unit) return item;
    Ref pair(PyTuple_Pack(2, unit_id, result.get()));
    if (!pair) pavix::py::throw_pending();
    return pair;
  }

  nb::object source_;
  std::string file_;  // the file the units were read from, named in error notes; empty: none
  Ref iterator_;
  bool resolve_;
  pavix::placeholder::UnplacedCodes unplaced_;
  bool done_ = false;
  bool closed_ = false;  // closed by its consumer before the source ended
  pavix::py::BorrowFlag borrow_;
};

}  // namespace

PAVIX_BINDINGS(export_projection) {
  nb::module_ sub =
      pavix::bind::submodule(m, "export_projection", "The export projection's unit pass");
  auto projected_items_class =
      nb::class_<ProjectedItems>(sub, "ProjectedItems")
          .def(nb::init<nb::object, bool, nb::handle, bool>(), nb::arg("source").none(),
               nb::arg("resolve"), nb::arg("file").none() = nb::none(),
               nb::arg("keep_unplaced_codes") = false);
  pavix::py::bind_iterator(projected_items_class, &ProjectedItems::next);
  projected_items_class.def("close", &ProjectedItems::close);
}
