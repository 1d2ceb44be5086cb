// The lazy leaf iterators of pavix.parsers.json_i18n.streaming and of the target index: one
// native iterator type whose cursor walks a whole file, chosen top-level roots, or one object
// of a reader that Python code created. Nothing is opened before the first request; the file
// is closed on exhaustion, on failure, on close() and at the latest when the iterator goes.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bindings/json_i18n/leaf_source.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "json_i18n/spine_keys.hpp"

namespace pavix::json_i18n::binding {

class IndexObject;

// What each item of the iterator is.
enum class LeafShape {
  leaf,      // (path, text)
  selected,  // (selection, path, text)
  keyed,     // (unique key in the source scope, path, text)
};

class LeafIterator {
 public:
  // Over a whole file.
  static std::unique_ptr<LeafIterator> whole_file(nanobind::object filepath);
  // Over the roots chosen by `selections` (checked at the first request).
  static std::unique_ptr<LeafIterator> selected_roots(nanobind::object filepath,
                                                      nanobind::object selections);
  // Over the object at the position of `reader` (a _JsonStreamReader), each path after
  // `prefix`, the object `depth` levels below the walked root.
  static std::unique_ptr<LeafIterator> object_of(nanobind::object reader, nanobind::tuple prefix,
                                                 size_t depth);

  ~LeafIterator();

  // Keys every leaf in `scope` of `index` (held alive by `index_object`). While no key can
  // repeat (spine_keys.hpp) the keys are the flat keys themselves and the index is not
  // touched; from the first leaf that cannot be told new on, the keys accepted so far are
  // recorded in the index (by reading that part of the file again) and every key is
  // numbered there.
  void key_with(nanobind::object index_object, IndexObject* index, std::string scope);

  // Advances the cursor in C++; false when exhausted (the file is then closed). On failure
  // the file is closed and the error raised.
  bool advance();
  const std::vector<std::string>& path() const;
  std::string& text();
  const std::string& selection() const;
  const std::string& key() const { return key_; }
  // Non-string leaves skipped so far (json_i18n::ObjectWalk::skipped), kept once closed.
  std::uint64_t skipped() const;

  nanobind::object next_item(LeafShape shape);
  void close();

 private:
  LeafIterator() = default;
  void open();
  bool step();
  void record_accepted_keys();

  nanobind::object filepath_;
  nanobind::object selections_object_;
  nanobind::object reader_object_;  // a Python-made reader walked in place
  nanobind::tuple prefix_;
  size_t depth_ = 0;
  enum class Kind { file, roots, object } kind_ = Kind::file;
  bool started_ = false;
  bool finished_ = false;
  std::unique_ptr<OpenedFile> file_;
  std::optional<FileLeaves> file_leaves_;
  std::optional<SelectedRootLeaves> root_leaves_;
  std::optional<ObjectWalk> object_walk_;
  nanobind::object index_object_;
  IndexObject* index_ = nullptr;
  std::string scope_;
  SpineKeys spine_;
  size_t accepted_ = 0;  // leaves keyed by the spine alone, not yet in the index
  std::string key_;
  std::uint64_t skipped_at_close_ = 0;
};

// The Python iterator object around a LeafIterator.
struct PyLeafIterator {
  std::unique_ptr<LeafIterator> cursor;
  LeafShape shape = LeafShape::leaf;
};

// Reads a selections mapping: keys (str, int) pairs, values str or None (None selects
// nothing). The package's TypeError for anything else.
std::map<RootKey, std::string> read_selections(nanobind::handle selections);

}  // namespace pavix::json_i18n::binding
