/*
 * Reads a JSON dump in two walks over the same file, so units need not all be in memory at once.
 * read_dump_metadata collects the known top-level members, skips over an object under "data" and
 * returns the base record with the ordinal of the last "data" member. DumpUnitIterator takes that
 * ordinal, reopens the file, counts "data" members up to it and then yields one unit per request.
 * Both pull characters from a reader object made over a Python text file, and both close the file
 * on success and on failure.
 */
#include "bindings/io/dump_stream.hpp"

#include "bindings/io/dump_records.hpp"
#include "bindings/io/dump_tree_records.hpp"
#include "io/json_tree.hpp"
#include "io/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::io::binding {
namespace {

// Top-level members whose values the first pass keeps for the base record. A name from this list,
// or "data", also marks the file as a dump, so a new metadata field has to be added here or it is
// skipped unread.
constexpr const char* kMetadataKeys[] = {
    "source_locale",    "target_locale",   "target_locales",  "format_version",   "export_origin",
    "export_timestamp", "source_language", "target_language", "target_languages", "extensions"};

const py::ModuleAttribute kOpen{"io", "open"};
const py::ModuleAttribute kReaderClass{"pavix._formats.pavix.dump_stream", "_JsonStreamReader"};

bool is_metadata_key(nb::handle name) {
  for (const char* key : kMetadataKeys)
    if (PyUnicode_CompareWithASCIIString(name.ptr(), key) == 0) return true;
  return false;
}

bool is_data(nb::handle name) {
  return PyUnicode_CompareWithASCIIString(name.ptr(), "data") == 0;
}

// Takes over a new reference, so a borrowed one must not be passed in. Null has to come with a
// Python exception already set, which is then thrown.
nb::object checked_result(PyObject* result) {
  if (!result) pavix::py::throw_pending();
  return nb::steal(result);
}

// A path only (str, bytes or os.PathLike): an integer would be opened as a descriptor that
// the file object then owns and closes, though it belongs to someone else.
nb::object open_dump(nb::handle path) {
  nb::object name = checked_result(PyOS_FSPath(path.ptr()));
  // utf-8-sig drops a leading byte order mark, which would otherwise be the first character where
  // '{' is expected. The empty newline argument turns off newline translation, so a CRLF reaches
  // the reader as two characters.
  return py::current_value(kOpen)(name, "r", nb::arg("encoding") = "utf-8-sig",
                                  nb::arg("newline") = "");
}

// The path as text for a message (the public readers take str and path-like objects).
std::string path_text(nb::handle path) {
  nb::object name = checked_result(PyOS_FSPath(path.ptr()));
  return py::message_text(name.ptr());
}

// The reference points into the Python object, so the caller must keep that object alive while
// using it.
StreamReader& reader_of(nb::handle reader) {
  return nb::cast<StreamReader&>(reader);
}

nb::object new_reader(nb::handle file) {
  return py::current_value(kReaderClass)(file);
}

// Closes `file` after `body`, also when `body` raises; the body's error wins.
template <class Body>
auto with_file(nb::handle file, Body&& body) {
  try {
    // The body has to return a value, since a void result could not be stored here; a body with
    // nothing to give returns 0.
    auto result = body();
    file.attr("close")();
    return result;
  } catch (...) {
    // close() runs Python code, which must not start with an exception pending, so the indicator
    // is set aside and put back before the rethrow. If none was pending, three nulls are fetched
    // and restoring them leaves it clear.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    try {
      file.attr("close")();
    } catch (nb::python_error&) {
    }
    PyErr_Restore(type, value, traceback);
    throw;
  }
}

// The Data of one unit's source text: built straight from the text when it has the usual
// shape, else decoded by the interpreter's JSON decoder and read by the full rules.
nb::object unit_data(const std::string& raw) {
  JsonTree tree;
  if (tree.parse(raw, kMaxJsonDepth) && tree.root().kind == JsonNode::object) {
    if (PyObject* data = dump::tree_data(tree, tree.root())) return nb::steal(data);
    // Null without an exception means the quick way declined and the decoder below takes over.
    // With an exception it is a real failure and is raised instead of being hidden by a second
    // attempt.
    if (PyErr_Occurred()) pavix::py::throw_pending();
  }
  nb::object value = json_loads(py::to_str_keeping_surrogates(raw));
  // parse_data is given dicts only: a unit written as [1] stops here with "list" as the type
  // found.
  if (!PyDict_Check(value.ptr())) {
    pavix::throw_error(pavix::ErrorCode::expected_got, "JSON object",
                       Py_TYPE(value.ptr())->tp_name);
  }
  return checked_result(dump::parse_data(value.ptr()));
}

}  // namespace

nb::tuple read_dump_metadata(nb::handle path) {
  nb::dict metadata;
  // Counts repeated "data" members, so the final count is the ordinal of the last one. Two of them
  // give 2, and the second pass then delivers the second, just as a later duplicate wins in a
  // Python dict.
  size_t data_count = 0;
  // A top-level object with members but none a dump has is some other JSON file (a JSON
  // i18n catalogue, say): it is refused as that, not as a dump missing "source_locale".
  bool any_member = false;
  bool dump_member = false;
  // Describes the latest "data" member only: 5 followed by {} is accepted, {} followed by 5 is
  // refused with "int".
  bool last_data_is_object = true;
  std::string root_type = "dict";
  nb::object file = open_dump(path);
  with_file(file, [&] {
    nb::object reader_object = new_reader(file);
    StreamReader& reader = reader_of(reader_object);
    reader.expect(U'{');
    reader.skip_whitespace();
    // An empty object leaves any_member false, so it is not refused as a foreign file; parse_base
    // judges it instead.
    if (reader.peek_code_point() == U'}') {
      reader.take_code_point();
    } else {
      for (;;) {
        nb::object name = reader.read_member_name();
        reader.expect(U':');
        reader.skip_whitespace();
        any_member = true;
        dump_member = dump_member || is_data(name) || is_metadata_key(name);
        if (is_data(name)) {
          ++data_count;
          if (reader.peek_code_point() == U'{') {
            last_data_is_object = true;
            root_type = "dict";
            reader.skip_value(0);
          } else {
            // A value that is no object is really read, because the error below names its Python
            // type.
            nb::object value = reader.read_value();
            last_data_is_object = false;
            root_type = Py_TYPE(value.ptr())->tp_name;
          }
        } else if (is_metadata_key(name)) {
          metadata[name] = reader.read_value();
        } else {
          reader.skip_value(0);
        }
        reader.skip_whitespace();
        char32_t separator = reader.take_code_point();
        if (separator == '}') break;
        if (separator != ',') reader.fail(pavix::ErrorCode::json_top_level_separator_expected);
        reader.skip_whitespace();
      }
    }
    // Stays inside the body, as the reader may need the open file to find out that nothing
    // follows.
    reader.ensure_finished();
    return 0;
  });
  // These refusals come after the whole walk, so a syntax error anywhere in the file is reported
  // ahead of them.
  if (any_member && !dump_member)
    pavix::throw_error(pavix::ErrorCode::json_not_a_document_dump, path_text(path));
  if (data_count > 0 && !last_data_is_object) {
    pavix::throw_error(pavix::ErrorCode::expected_got, "JSON object", root_type);
  }
  // The empty object stands in for the skipped units, so the base record is built without any.
  metadata["data"] = nb::dict();
  nb::object base = checked_result(dump::parse_base(metadata.ptr()));
  nb::object selected = nb::none();
  if (data_count > 0) selected = nb::int_(data_count);
  return nb::make_tuple(base, selected);
}

DumpUnitIterator::DumpUnitIterator(nb::object path, std::optional<size_t> selected)
    : path_(std::move(path)), selected_(selected) {}

// With object_only_ set, the walk ends at the closing brace of the data object and leaves the
// following text to the reader's owner. file_ stays unset, so release() has nothing to close.
DumpUnitIterator::DumpUnitIterator(nb::object reader)
    : reader_(std::move(reader)), object_only_(true), phase_(Phase::data_open) {}

// A destructor must not throw, so an error from closing the file is dropped here.
DumpUnitIterator::~DumpUnitIterator() {
  try {
    release();
  } catch (...) {
    PyErr_Clear();
  }
}

StreamReader& DumpUnitIterator::reader() {
  return reader_of(reader_);
}

void DumpUnitIterator::close() {
  const py::BorrowFlag::Exclusive busy(borrow_);
  release();
}

// The phase and file_ are reset before close() runs, so the walk is over even if close() raises,
// and a second release() finds no file to close.
void DumpUnitIterator::release() {
  phase_ = Phase::done;
  nb::object file = std::move(file_);
  file_ = nb::object();
  if (file.is_valid()) file.attr("close")();
}

// The check comes first because it may still read from the file; if it raises, the handler in
// next() does the release.
void DumpUnitIterator::finish() {
  reader().ensure_finished();
  release();
}

void DumpUnitIterator::open() {
  if (!selected_) {
    phase_ = Phase::done;
    return;
  }
  // Stored in the member before the reader is made, so that a failure from here on still gets the
  // file closed by next().
  file_ = open_dump(path_);
  reader_ = new_reader(file_);
  StreamReader& r = reader();  // a reader of its own: nobody else can reach it
  r.expect(U'{');
  r.skip_whitespace();
  if (r.peek_code_point() == U'}') {
    r.take_code_point();
    finish();
    return;
  }
  phase_ = Phase::root_member;
}

// Repeats step() until a unit turns up. For {"a":1,"data":{"u":{}}} with ordinal 1, the steps skip
// "a", take the comma, find "data", enter its object and, as the fifth, return the pair for "u".
nb::object DumpUnitIterator::next() {
  if (phase_ == Phase::done) return nb::none();
  const py::BorrowFlag::Exclusive busy(borrow_);
  try {
    if (phase_ == Phase::created) open();
    while (phase_ != Phase::done) {
      nb::object pair = step();
      if (pair.is_valid()) return pair;
    }
    return nb::none();
  } catch (...) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    try {
      // An error ends the walk for good: release() sets the phase to done, so later requests
      // return None.
      release();
    } catch (nb::python_error&) {
    }
    PyErr_Restore(type, value, traceback);
    throw;
  }
}

// One move of the walk; returns a pair when a unit was read, an invalid object otherwise.
nb::object DumpUnitIterator::step() {
  StreamReader& r = reader();
  const py::BorrowFlag::Exclusive reading(r.borrow());
  switch (phase_) {
    case Phase::root_member: {
      nb::object name = r.read_member_name();
      r.expect(U':');
      // The counter moves only on "data" names. With ordinal 2 the first is skipped and the second
      // entered; later ones no longer match and are skipped while the rest of the file is still
      // checked.
      if (is_data(name) && ++data_seen_ == *selected_) {
        phase_ = Phase::data_open;
      } else {
        r.skip_value(0);
        phase_ = Phase::after_root_member;
      }
      return {};
    }
    case Phase::after_root_member: {
      r.skip_whitespace();
      char32_t separator = r.take_code_point();
      if (separator == '}') {
        finish();
      } else if (separator == ',') {
        r.skip_whitespace();
        phase_ = Phase::root_member;
      } else {
        r.fail(pavix::ErrorCode::json_top_level_separator_expected);
      }
      return {};
    }
    case Phase::data_open:
      r.expect(U'{');
      r.skip_whitespace();
      if (r.peek_code_point() == U'}') {
        r.take_code_point();
        if (object_only_) {
          phase_ = Phase::done;
        } else {
          phase_ = Phase::after_root_member;
        }
      } else {
        phase_ = Phase::unit;
      }
      return {};
    case Phase::unit: {
      nb::object unit_id = r.read_member_name();
      r.expect(U':');
      nb::object data = unit_data(r.raw_value());
      phase_ = Phase::after_unit;
      return nb::make_tuple(unit_id, data);
    }
    case Phase::after_unit: {
      r.skip_whitespace();
      char32_t separator = r.take_code_point();
      if (separator == '}') {
        phase_ = object_only_ ? Phase::done : Phase::after_root_member;
      } else if (separator == ',') {
        r.skip_whitespace();
        phase_ = Phase::unit;
      } else {
        r.fail("Expected ',' or '}' in JSON data object");
      }
      return {};
    }
    // next() opens before it steps and stops at done, so these cases merely end the walk.
    case Phase::created:
    case Phase::done:
      phase_ = Phase::done;
      return {};
  }
  return {};
}

}  // namespace pavix::io::binding
