// The units of one JSON i18n extraction run: the source leaves, keyed in the source scope of
// the run's target index, each made into a unit record with its targets and built by the
// shared record builder. The stream owns the index: exhaustion, a failure, close() and
// destruction close the file and remove the index.
//
// Leaves are read and made into records by plain C++ (`read_record`), which the whole-file
// import runs on its workers and `next` a batch at a time, without the interpreter lock. A
// call from interpreter code borrows the stream and its index (`Borrowed`) meanwhile.
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/json_i18n/target_index_object.hpp"
#include "json_i18n/leaf_cursor.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "unit/unit_record.hpp"

namespace pavix::json_i18n::binding {

// A leaf's unit: its unique key and its record.
struct LeafUnit {
  std::string id;
  unit::UnitRecord record;
};

class UnitStream {
 public:
  // `root` is None for a whole source file, else the LocaleRoot whose leaves are the source.
  // `target_files` lists the run's target locales in order; `target_locale` None selects
  // multi-target mode.
  UnitStream(nanobind::object index, nanobind::object filepath, nanobind::object root,
             nanobind::list target_files, nanobind::object target_locale);
  ~UnitStream();

  // The next (unit id, Data) pair; an invalid object at the end.
  nanobind::object next();
  // The next leaf's unit into `out`; false at the end, when the file has been closed.
  // Touches no interpreter object; its failures are the engine's (leaf_cursor.hpp), the file
  // closed. Call with the stream borrowed.
  bool read_record(LeafUnit& out);
  // Closes the file and removes the index.
  void close();
  // Non-string leaves of the source skipped so far (LeafCursor::skipped).
  std::uint64_t skipped_leaves() const { return leaves_->skipped(); }
  // A whole source file read before its layout is known (LeafCursor::settle_layout): the
  // stream ends at the sign of a multilingual file, and these are its locale roots.
  void settle_layout() { leaves_->settle_layout(); }
  const std::optional<std::vector<LocaleRoot>>& several_locale_roots() const {
    return leaves_->several_locale_roots();
  }

  // The stream and its index held by one call from interpreter code: "Already borrowed"
  // while another call is in either.
  class Borrowed {
   public:
    explicit Borrowed(UnitStream& stream)
        : stream_(stream.borrow_), index_(stream.index_->borrow()) {}

   private:
    pavix::py::BorrowFlag::Exclusive stream_;
    pavix::py::BorrowFlag::Exclusive index_;
  };

 private:
  void make_record(LeafUnit& out);
  // The current leaf's "json_path" extension into `out` (its content replaced), as
  // json_i18n::append_json_path writes it.
  void append_json_path(std::string& out);
  // Reads the next batch into `batch_` without the lock.
  void fill();

  pavix::py::BorrowFlag borrow_;
  nanobind::object index_object_;
  IndexObject* index_;
  std::unique_ptr<LeafCursor> leaves_;
  std::vector<std::string> target_files_;
  std::optional<std::string> target_locale_;
  std::vector<std::pair<std::string, std::string>> found_;
  // The member names down to the object of the last leaf, and their part of its "json_path".
  std::vector<std::string> json_path_parent_;
  std::string json_path_head_ = "[";
  std::vector<LeafUnit> batch_;  // read ahead by next(): [position_, filled_) still to build
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  std::exception_ptr pending_;  // the failure after the batch's units
  bool closed_ = false;
};

}  // namespace pavix::json_i18n::binding
