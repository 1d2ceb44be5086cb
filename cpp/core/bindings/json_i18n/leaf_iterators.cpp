/*
 * Turns JSON i18n leaves into Python tuples, one per request. A factory stores its arguments and a
 * kind; the first advance() calls open(), which builds either a LeafCursor over a file or an
 * ObjectWalk over a Python reader, and later calls step whichever was built. next_item() advances,
 * then takes path, text and, by shape, selection or key from that step. close() ends the iteration
 * for good, whether exhaustion, a failure, the caller or the destructor leads to it. key_with()
 * must come before the first advance, since open() is where the index is applied.
 */
#include "bindings/json_i18n/leaf_iterators.hpp"

#include "bindings/json_i18n/target_index_object.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {
namespace {

nb::tuple path_tuple(const nb::tuple& prefix, const std::vector<std::string>& path) {
  size_t size = nb::len(prefix) + path.size();
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(size));
  if (!tuple) pavix::py::throw_pending();
  // Owns the tuple before it is filled, so a part that fails to convert below frees it; slots not
  // yet set are null, which tuple deallocation accepts. PyTuple_SET_ITEM steals a reference, hence
  // the release() calls. A prefix of one part and a path of two give a tuple of three, prefix
  // first.
  nb::tuple result = nb::steal<nb::tuple>(tuple);
  size_t i = 0;
  for (nb::handle part : prefix) PyTuple_SET_ITEM(tuple, i++, nb::borrow(part).release().ptr());
  for (const std::string& part : path)
    PyTuple_SET_ITEM(tuple, i++, py::to_str_keeping_surrogates(part).release().ptr());
  return result;
}

}  // namespace

std::map<RootKey, std::string> read_selections(nb::handle selections) {
  std::map<RootKey, std::string> result;
  nb::object items = selections.attr("items")();
  py::TextReader texts;
  for (nb::handle item : items) {
    nb::tuple pair = nb::borrow<nb::tuple>(item);
    nb::handle key = pair[0];
    nb::handle value = pair[1];
    if (!PyTuple_Check(key.ptr()) || PyTuple_GET_SIZE(key.ptr()) != 2 ||
        !PyUnicode_Check(PyTuple_GET_ITEM(key.ptr(), 0)) ||
        !PyLong_Check(PyTuple_GET_ITEM(key.ptr(), 1)))
      py::throw_expected("tuple of str and int", key.ptr());
    int64_t occurrence = PyLong_AsLongLong(PyTuple_GET_ITEM(key.ptr(), 1));
    // -1 is also a legitimate value, so a pending exception is what marks failure, such as an int
    // outside 64 bits.
    if (occurrence == -1 && PyErr_Occurred()) pavix::py::throw_pending();
    // Tested after the key, so a malformed key raises even when its value is None.
    if (value.is_none()) continue;
    if (!PyUnicode_Check(value.ptr())) py::throw_expected("str or None", value.ptr());
    std::string name(texts.view(PyTuple_GET_ITEM(key.ptr(), 0)));
    result[RootKey(std::move(name), occurrence)] = std::string(texts.view(value.ptr()));
  }
  return result;
}

std::unique_ptr<LeafCursor> source_cursor(nb::handle filepath, nb::handle root) {
  // Stays empty for a None root, which means the whole file; a root whose locale is None gives a
  // present but empty map instead.
  std::optional<std::map<RootKey, std::string>> selections;
  if (!root.is_none()) {
    nb::dict selected;
    selected[nb::make_tuple(root.attr("member_name"), root.attr("occurrence"))] =
        root.attr("locale");
    selections = read_selections(selected);
  }
  return std::make_unique<LeafCursor>(file_opener(filepath), current_reading(),
                                      std::move(selections));
}

std::unique_ptr<LeafIterator> LeafIterator::whole_file(nb::object filepath) {
  expect_path(filepath);
  std::unique_ptr<LeafIterator> it(new LeafIterator());
  it->filepath_ = std::move(filepath);
  it->kind_ = Kind::file;
  return it;
}

std::unique_ptr<LeafIterator> LeafIterator::selected_roots(nb::object filepath,
                                                           nb::object selections) {
  expect_path(filepath);
  std::unique_ptr<LeafIterator> it(new LeafIterator());
  it->filepath_ = std::move(filepath);
  it->selections_object_ = std::move(selections);
  it->kind_ = Kind::roots;
  return it;
}

std::unique_ptr<LeafIterator> LeafIterator::object_of(nb::object reader, nb::tuple prefix,
                                                      size_t depth) {
  nb::cast<io::binding::StreamReader&>(reader);  // the package's reader only
  std::unique_ptr<LeafIterator> it(new LeafIterator());
  it->reader_object_ = std::move(reader);
  it->prefix_ = std::move(prefix);
  it->depth_ = depth;
  it->kind_ = Kind::object;
  return it;
}

LeafIterator::~LeafIterator() {
  try {
    close();
  } catch (nb::python_error&) {
  }
}

void LeafIterator::key_with(nb::object index_object, IndexObject* index, std::string scope) {
  index_object_ = std::move(index_object);
  index_ = index;
  scope_ = std::move(scope);
}

std::uint64_t LeafIterator::skipped() const {
  if (cursor_) return cursor_->skipped();
  if (object_walk_) return object_walk_->skipped();
  return skipped_at_close_;
}

void LeafIterator::close() {
  // Taken before the walk is reset, because its count goes with it. A second close finds no walk
  // and saves the same number again.
  skipped_at_close_ = skipped();
  finished_ = true;
  object_walk_.reset();
  if (cursor_) cursor_->close();
}

void LeafIterator::open() {
  started_ = true;
  switch (kind_) {
    case Kind::file:
    case Kind::roots: {
      std::optional<std::map<RootKey, std::string>> selections;
      // The mapping is read here rather than at creation, so changes made to it before the first
      // request count.
      if (kind_ == Kind::roots) selections = read_selections(selections_object_);
      cursor_.emplace(file_opener(filepath_), current_reading(), std::move(selections));
      if (index_) cursor_->key_with(index_->index(), scope_);
      break;
    }
    case Kind::object: {
      auto& reader = nb::cast<io::binding::StreamReader&>(reader_object_);
      object_walk_.emplace(reader.engine(), current_limits(), depth_);
      break;
    }
  }
}

bool LeafIterator::advance() {
  if (finished_) return false;
  // The walk over a caller's reader reads through its stream: the reader is ours meanwhile.
  std::optional<py::BorrowFlag::Exclusive> reading;
  // Taken outside the try: a refused borrow leaves the iterator open, so the request can be made
  // again.
  if (kind_ == Kind::object)
    reading.emplace(nb::cast<io::binding::StreamReader&>(reader_object_).borrow());
  try {
    if (!started_) open();
    bool more;
    if (kind_ == Kind::object) {
      auto& reader = nb::cast<io::binding::StreamReader&>(reader_object_);
      more = translated([&] { return object_walk_->next(); }, &reader.source(), &reader.engine());
    } else {
      more = translated([&] { return cursor_->advance(); });
    }
    if (!more) close();
    return more;
  } catch (...) {
    // A Python error from closing is dropped so that the rethrow below still carries the failure
    // that stopped the iteration.
    try {
      close();
    } catch (nb::python_error&) {
    }
    throw;
  }
}

const std::vector<std::string>& LeafIterator::path() const {
  return cursor_ ? cursor_->path() : object_walk_->path();
}

std::string& LeafIterator::text() {
  return cursor_ ? cursor_->text() : object_walk_->text();
}

const std::string& LeafIterator::selection() const {
  return cursor_->selection();
}

nb::object LeafIterator::next_item(LeafShape shape) {
  // An invalid object, not None, tells the caller that the iteration has ended. The shapes
  // selected and keyed read from cursor_, so they need a file or roots iterator.
  if (!advance()) return nb::object();
  nb::tuple path_value = path_tuple(prefix_.is_valid() ? prefix_ : nb::tuple(), path());
  nb::str text_value = py::to_str_keeping_surrogates(text());
  switch (shape) {
    case LeafShape::leaf:
      return nb::make_tuple(path_value, text_value);
    case LeafShape::selected:
      return nb::make_tuple(py::to_str_keeping_surrogates(selection()), path_value, text_value);
    case LeafShape::keyed:
      return nb::make_tuple(py::to_str_keeping_surrogates(key()), path_value, text_value);
  }
  return nb::object();
}

}  // namespace pavix::json_i18n::binding
