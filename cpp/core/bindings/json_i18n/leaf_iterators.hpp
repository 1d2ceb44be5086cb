// The lazy leaf iterators of pavix.parsers.json_i18n.streaming and of the target index: one
// native iterator type whose cursor walks a whole file, chosen top-level roots (both read
// natively, json_i18n/leaf_cursor.hpp), or one object of a reader that Python code created.
// Nothing is opened before the first request; the file is closed on exhaustion, on failure,
// on close() and at the latest when the iterator goes.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/json_i18n/leaf_source.hpp"
#include "json_i18n/leaf_cursor.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "pavix/py/borrow_guard.hpp"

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

  // Keys every leaf in `scope` of `index` (held alive by `index_object`), as LeafCursor does.
  void key_with(nanobind::object index_object, IndexObject* index, std::string scope);
  // The index the leaves are keyed with, or null.
  IndexObject* index() const { return index_; }

  // Advances with the interpreter lock held (the file's reads let it go); false when
  // exhausted (the file is then closed). On failure the file is closed and the error raised.
  bool advance();
  const std::vector<std::string>& path() const;
  std::string& text();
  const std::string& selection() const;
  const std::string& key() const { return cursor_->key(); }
  // Non-string leaves skipped so far (json_i18n::ObjectWalk::skipped), kept once closed.
  std::uint64_t skipped() const;

  nanobind::object next_item(LeafShape shape);
  void close();

 private:
  LeafIterator() = default;
  void open();

  nanobind::object filepath_;
  nanobind::object selections_object_;
  nanobind::object reader_object_;  // a Python-made reader walked in place
  nanobind::tuple prefix_;
  size_t depth_ = 0;
  enum class Kind { file, roots, object } kind_ = Kind::file;
  bool started_ = false;
  bool finished_ = false;
  std::optional<LeafCursor> cursor_;
  std::optional<ObjectWalk> object_walk_;
  nanobind::object index_object_;
  IndexObject* index_ = nullptr;
  std::string scope_;
  std::uint64_t skipped_at_close_ = 0;
};

// The Python iterator object around a LeafIterator. Its calls read the file with the lock
// free, so next() and close() borrow it (and the index its leaves are keyed with).
struct PyLeafIterator {
  std::unique_ptr<LeafIterator> cursor;
  LeafShape shape = LeafShape::leaf;
  pavix::py::BorrowFlag borrow;
};

// Reads a selections mapping: keys (str, int) pairs, values str or None (None selects
// nothing). The package's TypeError for anything else.
std::map<RootKey, std::string> read_selections(nanobind::handle selections);

// The cursor of a whole file (`root` None) or of the one locale root `root` (a LocaleRoot),
// opened at its first advance.
std::unique_ptr<LeafCursor> source_cursor(nanobind::handle filepath, nanobind::handle root);

}  // namespace pavix::json_i18n::binding
