// The lazy entry stream of `iter_po_entries`: the path is converted and the file opened at the
// first request; each request reads one entry with the interpreter lock released and hands
// it out as a PoEntryRecord. The file is closed at the end, on a failure, and by close().
#pragma once

#include <nanobind/nanobind.h>

#include <memory>

#include "po_extraction/entry_tokenizer.hpp"

namespace pavix::po_extraction::binding {

class EntryIterator {
 public:
  explicit EntryIterator(nanobind::object path) : path_(std::move(path)) {}

  // The next record, or an invalid object at the end.
  nanobind::object next();
  // Refused while next() reads on another thread (the file is read without the lock).
  void close();

 private:
  void shut();
  nanobind::object path_;
  std::unique_ptr<PoEntryTokenizer> tokenizer_;
  bool done_ = false;
  bool busy_ = false;
};

// A PoEntryRecord of `entry`.
nanobind::object entry_record(PoEntry&& entry);

// The header fields of a PoEntryRecord's msgstr, as a dict.
nanobind::dict header_metadata(nanobind::handle entry);

}  // namespace pavix::po_extraction::binding
