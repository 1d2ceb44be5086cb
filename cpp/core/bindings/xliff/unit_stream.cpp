#include "bindings/xliff/unit_stream.hpp"

namespace nb = nanobind;

namespace pavix::xliff::binding {

UnitStream::UnitStream(nb::object extractor) : extractor_(std::move(extractor)) {}

UnitStream::~UnitStream() {
  try {
    close();
  } catch (nb::python_error& error) {
    error.discard_as_unraisable("closing an XLIFF unit stream");
  } catch (...) {
  }
}

void UnitStream::start() {
  started_ = true;
  reader_ = extractor_.attr("_ensure_native_reader")();
  extractor_.attr("_sync_native_metadata")(reader_);
  mapper_ = std::make_unique<RecordMapper>(
      extractor_.attr("version"), extractor_.attr("source_locale"),
      extractor_.attr("target_locale"), extractor_.attr("_gettext_plural_roots"));
}

void UnitStream::finish() {
  if (finished_) return;
  finished_ = true;
  pending_.clear();
  if (!reader_) return;
  if (!nb::cast<bool>(reader_.attr("closed"))) reader_.attr("close")();
  extractor_.attr("_sync_native_metadata")(reader_);
}

bool UnitStream::refill() {
  pending_.clear();
  position_ = 0;
  nb::object batch = reader_.attr("read_batch")(kRecordBatchSize);
  if (PyList_Check(batch.ptr()) && PyList_GET_SIZE(batch.ptr()) == 0) return false;
  failure_ = mapper_->map_batch(batch, pending_);
  return true;
}

nb::object UnitStream::next() {
  if (finished_) return nb::object();
  try {
    if (!started_) start();
    while (position_ >= pending_.size()) {
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      if (!refill()) {
        finish();
        return nb::object();
      }
    }
    return std::move(pending_[position_++]);
  } catch (...) {
    try {
      finish();
    } catch (nb::python_error&) {
    }
    throw;
  }
}

void UnitStream::close() {
  if (!started_) {
    finished_ = true;
    return;
  }
  finish();
}

}  // namespace pavix::xliff::binding
