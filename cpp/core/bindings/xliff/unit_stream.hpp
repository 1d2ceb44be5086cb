// The lazy unit sequence of one XLIFF read. On the first request it asks the reader object
// for its native record reader and copies the metadata (the reader's own operations, so a
// subclass or a test can replace them); then it reads records 256 at a time and maps them.
// When the records end, when reading or mapping fails, or when the sequence is closed after
// it started, the native reader is closed and the metadata copied once more; a failure is
// raised after the pairs mapped before it.
#pragma once

#include <nanobind/nanobind.h>

#include <exception>
#include <memory>
#include <vector>

#include "bindings/xliff/record_mapping.hpp"

namespace pavix::xliff::binding {

inline constexpr int kRecordBatchSize = 256;

class UnitStream {
 public:
  explicit UnitStream(nanobind::object extractor);
  ~UnitStream();

  // The next pair, or an empty object at the end.
  nanobind::object next();
  void close();

 private:
  void start();
  void finish();
  bool refill();

  nanobind::object extractor_, reader_;
  std::unique_ptr<RecordMapper> mapper_;
  std::vector<nanobind::object> pending_;
  std::size_t position_ = 0;
  std::exception_ptr failure_;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace pavix::xliff::binding
