/*
 * Hands out (unit id, Data) pairs one per `next` call, from the extractor's reader or from one
 * list given at construction. The first call runs `start`; `refill` then maps a batch into
 * pending_, where project_pending may replace units by projected ones. A batch's failure waits in
 * failure_ until the pairs before it have been handed out. `finish` closes the reader; it runs at
 * the end of input, on an error, and from `close` once the stream has started.
 */
#include "bindings/xliff/unit_stream.hpp"

#include "bindings/parsers/extraction_options.hpp"
#include "bindings/xliff/plural_roots.hpp"
#include "pavix/py/exception_note.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/display_quoted.hpp"

namespace nb = nanobind;

namespace pavix::xliff::binding {

using parsers::bindings::PlaceholderProjection;

UnitStream::UnitStream(nb::object extractor, nb::handle projection, nb::handle native_syntax,
                       nb::handle records)
    : extractor_(std::move(extractor)),
      records_(nb::borrow(records)),
      given_records_(!records.is_none()) {
  if (projection.is_none()) return;
  parsers::bindings::Projection options =
      parsers::bindings::read_projection(projection, native_syntax);
  if (!options.runtime_placeholders && !options.inline_placeholders) return;
  placeholders_.emplace(options.runtime_placeholders, options.inline_placeholders,
                        std::move(options.placeholder_syntaxes));
}

UnitStream::~UnitStream() {
  // An exception must not leave the destructor: a Python error is reported as unraisable, others
  // end here.
  try {
    close();
  } catch (nb::python_error& error) {
    error.discard_as_unraisable("closing an XLIFF unit stream");
  } catch (...) {
  }
}

void UnitStream::start() {
  started_ = true;
  if (!given_records_) {
    reader_ = extractor_.attr("_ensure_native_reader")();
    extractor_.attr("_sync_native_metadata")(reader_);
  }
  if (placeholders_) {
    nb::object source = extractor_.attr("_error_source")();
    if (!source.is_none()) source_name_ = py::utf8_copy(source);
  }
  // Built after the metadata sync, since it takes the version and locales from the extractor once.
  mapper_ = std::make_unique<RecordMapper>(
      extractor_.attr("version"), extractor_.attr("source_locale"),
      extractor_.attr("target_locale"), extractor_.attr("_gettext_plural_roots"),
      catalogue_plural_rule(extractor_));
}

void UnitStream::finish() {
  if (finished_) return;
  // Set before the calls into Python, so a reader whose closing raises is not closed again by a
  // later `close`.
  finished_ = true;
  pending_.clear();
  if (!reader_) return;
  if (!nb::cast<bool>(reader_.attr("closed"))) reader_.attr("close")();
  extractor_.attr("_sync_native_metadata")(reader_);
}

bool UnitStream::refill() {
  pending_.clear();
  position_ = 0;
  nb::object batch;
  if (!given_records_) {
    batch = reader_.attr("read_batch")(kRecordBatchSize);
  } else if (records_.is_valid()) {
    // The move empties records_, so a given list is one batch and the next call reports the end.
    batch = std::move(records_);
  } else {
    return false;
  }
  // Anything that is not a list goes on to map_batch, whose type check raises.
  if (PyList_Check(batch.ptr()) && PyList_GET_SIZE(batch.ptr()) == 0) return false;
  failure_ = mapper_->map_batch(batch, pending_);
  if (placeholders_ && !pending_.empty()) project_pending();
  return true;
}

void UnitStream::project_pending() {
  std::vector<nb::object> projected;
  projected.reserve(pending_.size());
  try {
    nb::list units;
    nb::list flags;
    for (const nb::object& pair : pending_) {
      nb::handle data = PyTuple_GET_ITEM(pair.ptr(), 1);
      flags.append(parsers::bindings::flag_line(data));
      units.append(data);
    }
    nb::object all = placeholders_->project_all_in_pass(units, flags);
    for (std::size_t i = 0; i < pending_.size(); ++i)
      projected.push_back(nb::borrow(PyList_GET_ITEM(all.ptr(), static_cast<Py_ssize_t>(i))));
  } catch (...) {
    // Unit by unit again, to stop at the unit that fails: the pairs before it are handed
    // out, then its error, naming it, ends the stream.
    projected.clear();
    for (const nb::object& pair : pending_) {
      try {
        projected.push_back(placeholders_->project_in_pass(PyTuple_GET_ITEM(pair.ptr(), 1)));
      } catch (...) {
        // Takes the place of a failure from map_batch, which belongs to a later record: if mapping
        // stopped at 5 and projection at 2, pairs 0 and 1 go out and the error of 2 follows.
        failure_ = note_unit_failure(PyTuple_GET_ITEM(pair.ptr(), 0));
        break;
      }
    }
  }
  for (std::size_t i = 0; i < projected.size(); ++i) {
    nb::handle data = PyTuple_GET_ITEM(pending_[i].ptr(), 1);
    if (projected[i].ptr() != data.ptr())
      pending_[i] =
          nb::make_tuple(nb::handle(PyTuple_GET_ITEM(pending_[i].ptr(), 0)), projected[i]);
  }
  pending_.resize(projected.size());
  // Has to follow the replacement and the cut, as the recorded roots are looked up by position in
  // pending_, and to precede the next batch, whose forms may complete them.
  mapper_->follow_replaced_roots(pending_);
}

std::exception_ptr UnitStream::note_unit_failure(nb::handle unit_id) {
  try {
    // `throw;` rethrows the exception in flight, so this may be called only while one is being
    // handled.
    if (source_name_.empty()) throw;
    py::rethrow_with_note(source_name_ + ": in translation unit " +
                          text::display_quoted(py::utf8_copy(unit_id)));
  } catch (...) {
    return std::current_exception();
  }
}

nb::object UnitStream::next() {
  if (finished_) return nb::object();
  const py::BorrowFlag::Exclusive busy(borrow_);
  try {
    if (!started_) start();
    // A loop, because a batch can bring a failure and no pairs.
    while (position_ >= pending_.size()) {
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      if (!refill()) {
        finish();
        return nb::object();
      }
    }
    return std::move(pending_[position_++]);
  } catch (...) {
    // A Python error from closing is dropped so that the caller gets the first one.
    try {
      finish();
    } catch (nb::python_error&) {
    }
    throw;
  }
}

void UnitStream::close() {
  const py::BorrowFlag::Exclusive busy(borrow_);
  if (!started_) {
    finished_ = true;
    return;
  }
  finish();
}

}  // namespace pavix::xliff::binding
