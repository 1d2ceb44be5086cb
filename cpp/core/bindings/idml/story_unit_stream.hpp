// The raw units of one IdmlExtractor run, as (unit id, Data) pairs. Nothing is opened before
// the first request; then the package is checked and its Stories are read and parsed without
// the interpreter lock. The archive and the open Story are released at the end, on a failure
// and by close().
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <optional>

#include "idml/package_units.hpp"

#include "bindings/inline_codes/segment_records.hpp"
#include "pavix/py/borrow_guard.hpp"

namespace pavix::idml::binding {

class StoryUnitStream {
 public:
  explicit StoryUnitStream(nanobind::object extractor) : extractor_(std::move(extractor)) {}
  ~StoryUnitStream() { close(); }

  nanobind::object next();
  void close();

  // Taken by the bound next() and close(): they read without the interpreter lock, so a
  // call from another thread meanwhile is refused ("Already borrowed").
  pavix::py::BorrowFlag& borrow() { return borrow_; }

 private:
  pavix::py::BorrowFlag borrow_;
  nanobind::object extractor_;
  // Made at the first unit with codes, so that code kinds are looked up once per run.
  std::optional<inline_codes::binding::SegmentRecords> records_;
  std::unique_ptr<PackageUnits> units_;
  bool opened_ = false, closed_ = false;
};

}  // namespace pavix::idml::binding
