// The lazy unit sequence of one XLIFF read. On the first request it asks the reader object
// for its native record reader and copies the metadata (the reader's own operations, so a
// subclass or a test can replace them); then it reads records 256 at a time and maps them.
// When the records end, when reading or mapping fails, or when the sequence is closed after
// it started, the native reader is closed and the metadata copied once more; a failure is
// raised after the pairs mapped before it.
//
// Given a projection, the stream also projects the placeholders of each batch before handing
// out its first pair (rendering inline codes is left to the pass over the stream, which works
// in place). A plural root replaced by its projected unit is completed there, so the unit the
// consumer holds learns its plural msgid whichever later batch holds the next form.
//
// A batch is read with the interpreter lock released: next() and close() borrow the stream,
// so a close() from another thread meanwhile is refused ("Already borrowed") and the stream
// does not end after that batch as if the file ended there.
#pragma once

#include <nanobind/nanobind.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/parsers/unit_projection.hpp"
#include "bindings/xliff/record_mapping.hpp"
#include "pavix/py/borrow_guard.hpp"

namespace pavix::xliff::binding {

inline constexpr int kRecordBatchSize = 256;

class UnitStream {
 public:
  // `projection`: None, or a ProjectionOptions whose placeholder switches the stream applies
  // (the reader's markup being `native_syntax`); the extractor's _error_source() names the
  // file beside a projection error.
  // `records`: None, or one batch of records (a list, as the native reader's read_batch
  // gives them) that the stream maps instead of reading the reader, which it then neither
  // opens nor closes.
  UnitStream(nanobind::object extractor, nanobind::handle projection,
             nanobind::handle native_syntax, nanobind::handle records);
  ~UnitStream();

  // The next pair, or an empty object at the end.
  nanobind::object next();
  void close();

 private:
  void start();
  void finish();
  bool refill();
  void project_pending();
  // Called while a projection error of the unit `unit_id` is in flight: that error, with the
  // note naming the file and the unit.
  std::exception_ptr note_unit_failure(nanobind::handle unit_id);

  nanobind::object extractor_, reader_;
  nanobind::object records_;  // the batch given instead of the reader, until it is mapped
  bool given_records_ = false;
  std::unique_ptr<RecordMapper> mapper_;
  std::vector<nanobind::object> pending_;
  std::size_t position_ = 0;
  std::optional<parsers::bindings::PlaceholderProjection> placeholders_;
  std::string source_name_;
  std::exception_ptr failure_;
  bool started_ = false;
  bool finished_ = false;
  pavix::py::BorrowFlag borrow_;
};

}  // namespace pavix::xliff::binding
