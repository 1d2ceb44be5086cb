// The two passes of the streaming dump reader. The first reads the document metadata and
// checks the syntax of the whole file; the second, run lazily by the item iterator, walks
// to the selected `data` member again and delivers its units one at a time.
#pragma once

#include <nanobind/nanobind.h>

#include <optional>

#include "bindings/io/json_stream_reader.hpp"
#include "pavix/py/borrow_guard.hpp"

namespace pavix::io::binding {

// First pass over the dump at `path`: (BaseStructure without units, the ordinal of the last
// `data` member or None).
nanobind::tuple read_dump_metadata(nanobind::handle path);

// The item iterator of the second pass: pairs (unit id, Data) in document order. Opens its
// file at the first request and closes it at the end, on an error and on close(). It reads
// through a Python file object, which lets other threads run: next() and close() borrow the
// iterator, so a close() from another thread meanwhile is refused and changes nothing, and
// each step borrows the reader, which may be the caller's.
class DumpUnitIterator {
 public:
  // Over the dump at `path`, delivering the data member with that ordinal (none: nothing).
  DumpUnitIterator(nanobind::object path, std::optional<size_t> selected);
  // Over a reader positioned at a `data` member's value; the reader's stream is not owned.
  explicit DumpUnitIterator(nanobind::object reader);
  ~DumpUnitIterator();
  DumpUnitIterator(const DumpUnitIterator&) = delete;
  DumpUnitIterator& operator=(const DumpUnitIterator&) = delete;

  // The next pair, or None at the end.
  nanobind::object next();
  void close();

 private:
  enum class Phase { created, root_member, after_root_member, data_open, unit, after_unit, done };
  StreamReader& reader();
  void open();
  nanobind::object step();
  void finish();
  void release();  // ends the walk and closes the file

  nanobind::object path_;
  std::optional<size_t> selected_;
  nanobind::object file_;    // owned file, open while reading
  nanobind::object reader_;  // a _JsonStreamReader
  bool object_only_ = false;
  size_t data_seen_ = 0;
  Phase phase_ = Phase::created;
  pavix::py::BorrowFlag borrow_;
};

}  // namespace pavix::io::binding
