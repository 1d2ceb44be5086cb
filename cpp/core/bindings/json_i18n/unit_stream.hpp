// The units of one JSON i18n extraction run: the source leaves, keyed in the source scope of
// the run's target index, each made into a unit record with its targets and built by the
// shared record builder. The stream owns the index: exhaustion, a failure, close() and
// destruction close the file and remove the index.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/json_i18n/leaf_iterators.hpp"
#include "bindings/json_i18n/target_index_object.hpp"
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
  // The next leaf's unit into `out`; false at the end. The interpreter lock is held.
  bool next_record(LeafUnit& out);
  void close();
  // Non-string leaves of the source skipped so far (LeafIterator::skipped).
  std::uint64_t skipped_leaves() const { return leaves_->skipped(); }

 private:
  void make_record(LeafUnit& out);

  nanobind::object index_object_;
  IndexObject* index_;
  std::unique_ptr<LeafIterator> leaves_;
  std::vector<std::string> target_files_;
  std::optional<std::string> target_locale_;
  std::vector<std::pair<std::string, std::string>> found_;
  LeafUnit unit_;
  bool closed_ = false;
};

}  // namespace pavix::json_i18n::binding
