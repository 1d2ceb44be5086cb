// The target index of one extraction run as an interpreter object (`_JsonI18nIndex`): a
// context manager whose exit closes the database. A call that reads files works on the
// database while the interpreter lock is free, so every bound method, and whatever keys its
// leaves with the index (a unit stream, a keyed leaf iterator, the whole-file import), borrows
// it for the call: another thread's close() meanwhile gets "Already borrowed" and changes
// nothing.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <memory>
#include <string>

#include "json_i18n/target_index.hpp"
#include "pavix/py/borrow_guard.hpp"

namespace pavix::json_i18n::binding {

class IndexObject {
 public:
  IndexObject();
  ~IndexObject();

  // The open index; ValueError "JSON i18n index is closed" after close.
  TargetIndex& index();

  // Both return the non-string leaves the targets' walk skipped (LeafIterator::skipped).
  std::uint64_t add_target_file(nanobind::handle locale, nanobind::handle filepath);
  std::uint64_t add_multilingual_targets(nanobind::handle filepath, nanobind::handle roots);
  std::string unique_key(std::string_view scope, std::string_view flat_key);
  int64_t next_suffix(std::string_view scope, std::string_view flat_key);
  nanobind::dict targets_for(nanobind::handle flat_key);
  // Closes the database; a second call does nothing.
  void close();

  pavix::py::BorrowFlag& borrow() { return borrow_; }

 private:
  pavix::py::BorrowFlag borrow_;
  std::unique_ptr<TargetIndex> index_;
};

}  // namespace pavix::json_i18n::binding
