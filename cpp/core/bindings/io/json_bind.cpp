// The JSON document dump for pavix._formats.pavix.dump_reader and dump_stream: the unit rules,
// the whole-document load, the incremental reader class and the streaming passes.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>

#include "bindings/io/dump_records.hpp"
#include "bindings/io/dump_stream.hpp"
#include "bindings/io/dump_tree_records.hpp"
#include "bindings/io/json_stream_reader.hpp"
#include "io/json_tree.hpp"
#include "io/limits.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/json_decode_error.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
using pavix::io::binding::DumpUnitIterator;
using pavix::io::binding::StreamReader;

namespace {

// Expects a new reference, which the returned object then owns, or null with a Python exception
// set.
nb::object result(PyObject* value) {
  if (!value) pavix::py::throw_pending();
  return nb::steal(value);
}

// Taking the rule as a template argument gives each one its own function with the signature
// nanobind binds. The value is handed on unchecked, None included, so the rule itself must deal
// with every type.
template <PyObject* (*Parse)(PyObject*)>
nb::object parse(nb::handle raw) {
  return result(Parse(raw.ptr()));
}

// Objects handed to the checked operations must be JSON objects already.
template <PyObject* (*Parse)(PyObject*)>
nb::object parse_checked(nb::handle raw) {
  // Accepts dict subclasses too. A list is refused with "JSON object" as the expected kind and
  // "list" as the one found.
  if (!PyDict_Check(raw.ptr())) {
    pavix::throw_error(pavix::ErrorCode::expected_got, "JSON object", Py_TYPE(raw.ptr())->tp_name);
  }
  return result(Parse(raw.ptr()));
}

// Decodes a whole dump text with the interpreter's JSON decoder and builds the document.
// Nesting deeper than the streaming reader accepts is refused before decoding, so deep
// input gives a JSONDecodeError instead of the decoder's RecursionError.
nb::object load_dump_text(nb::handle text) {
  // Must come first: the PyUnicode macros below read the object's memory directly and are valid
  // only for a str.
  if (!PyUnicode_Check(text.ptr())) {
    pavix::py::raise_expected("str", text.ptr());
    pavix::py::throw_pending();
  }
  // Scans the characters where the str stores them, in units of one, two or four bytes as its kind
  // says, so no copy is made. The result is an index into the text, which the decode error reports
  // as its position.
  std::optional<size_t> too_deep = pavix::io::find_excess_nesting(
      PyUnicode_DATA(text.ptr()), static_cast<size_t>(PyUnicode_GET_LENGTH(text.ptr())),
      PyUnicode_KIND(text.ptr()), pavix::io::kMaxJsonDepth);
  if (too_deep) {
    std::string message = pavix::io::nesting_limit_message(pavix::io::kMaxJsonDepth);
    pavix::py::throw_json_decode_error(message, text.ptr(), static_cast<Py_ssize_t>(*too_deep));
  }
  Py_ssize_t size = 0;
  // The buffer belongs to the str and lasts as long as it does, so it is not freed here. The call
  // fails for text that has no UTF-8 form.
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (utf8) {
    pavix::io::JsonTree tree;
    // The lambda works on the UTF-8 bytes and the tree alone and touches no Python object, as code
    // run without the interpreter lock must.
    bool parsed = pavix::py::run_released([&] {
      return tree.parse({utf8, static_cast<size_t>(size)}, pavix::io::kMaxJsonDepth);
    });
    if (parsed) {
      // Null without an exception means the tree holds something the quick way does not cover, and
      // control goes on to the decoder. A pending exception is raised at once.
      if (PyObject* document = pavix::io::dump::tree_base(tree, tree.root()))
        return nb::steal(document);
      if (PyErr_Occurred()) pavix::py::throw_pending();
    }
  } else {
    PyErr_Clear();  // a lone surrogate: the decoder below reads it
  }
  // Reached when the text had no UTF-8 form, did not parse or was declined. Decoding it again from
  // the start lets the interpreter's decoder report a syntax error in its own terms, and
  // parse_checked then refuses a top level that is no object.
  nb::object document = pavix::io::binding::json_loads(text);
  return parse_checked<pavix::io::dump::parse_base>(document);
}

// A bound method of the reader, run while it is borrowed: the stream's read() lets other
// threads call the reader between two chunks.
template <auto Method, class... Args>
decltype(auto) borrowed(StreamReader& reader, Args... args) {
  // Taken before the method starts and given up when it returns or throws, so a refused call has
  // not moved the reader. Each Python call is covered separately; a sequence of calls is not.
  const pavix::py::BorrowFlag::Exclusive busy(reader.borrow());
  return (reader.*Method)(std::move(args)...);
}

// fail() as Python calls it: with a message (the engine's walks hand it a row instead).
constexpr void (StreamReader::*kFailWithMessage)(const std::string&) = &StreamReader::fail;

}  // namespace

// Registers the functions that take raw JSON values, the reader class and the two streaming
// passes. The rules bound through parse_checked need a JSON object, while those bound through
// parse also take None and decide for themselves what it means.
PAVIX_BINDINGS(io_json) {
  namespace dump = pavix::io::dump;
  nb::module_ io = pavix::bind::submodule(m, "io", "File I/O foundation");
  io.def("load_dump_text", &load_dump_text, nb::arg("text"));
  io.def("parse_base", &parse_checked<dump::parse_base>, nb::arg("raw"));
  io.def("parse_data", &parse_checked<dump::parse_data>, nb::arg("raw"));
  io.def("parse_target_data", &parse_checked<dump::parse_target_data>, nb::arg("raw"));
  io.def("parse_tie_data", &parse_checked<dump::parse_tie_data>, nb::arg("raw"));
  io.def("parse_meta", &parse_checked<dump::parse_meta>, nb::arg("raw"));
  io.def("parse_comment", &parse_checked<dump::parse_comment>, nb::arg("raw"));
  // Marked with none() because nanobind otherwise turns None away for a named argument before the
  // function runs.
  io.def("parse_targets", &parse<dump::parse_targets>, nb::arg("raw").none());
  io.def("parse_tags", &parse<dump::parse_tags>, nb::arg("raw").none());
  io.def("parse_target_tags", &parse<dump::parse_target_tags>, nb::arg("raw").none());
  io.def("parse_plural", &parse<dump::parse_plural>, nb::arg("raw").none());
  io.def("parse_origin", &parse<dump::parse_origin>, nb::arg("raw").none());
  io.def("parse_adjacent_context", &parse<dump::parse_adjacent_context>, nb::arg("raw").none());
  io.def("parse_tag_map", &parse<dump::parse_tag_map>, nb::arg("raw").none());
  io.def("parse_parts", &parse<dump::parse_parts>, nb::arg("raw").none());
  io.def("optional_str", &parse<dump::optional_str>, nb::arg("value").none());
  io.def("optional_int", &parse<dump::optional_int>, nb::arg("value").none());
  io.def("str_dict", &parse<dump::str_dict>, nb::arg("value").none());
  io.def("str_tuple", &parse<dump::str_tuple>, nb::arg("value").none());
  io.def("as_object", &parse<dump::as_object>, nb::arg("value").none());
  io.def("as_list", &parse<dump::as_list>, nb::arg("value").none());
  // Bound through its own lambda because it takes two values, while the parse template fits rules
  // with one.
  io.def(
      "int_or_default",
      [](nb::handle value, nb::handle fallback) {
        return result(dump::int_or_default(value.ptr(), fallback.ptr()));
      },
      nb::arg("value").none(), nb::arg("default").none());

  // The methods go through borrowed(), so two threads cannot advance one reader at the same time.
  // The underscore properties read the state directly without borrowing and therefore also answer
  // while a method is running.
  nb::class_<StreamReader>(io, "_JsonStreamReader",
                           "Pull reader for one JSON text read from a text stream in chunks")
      .def(nb::init<nb::object>(), nb::arg("stream"))
      .def("skip_whitespace", &borrowed<&StreamReader::skip_whitespace>)
      .def("peek", &borrowed<&StreamReader::peek>)
      .def("take", &borrowed<&StreamReader::take>)
      .def("expect", &borrowed<&StreamReader::expect_text, nb::handle>, nb::arg("expected"))
      .def("read_member_name", &borrowed<&StreamReader::read_member_name>)
      .def("read_value", &borrowed<&StreamReader::read_value>)
      .def("read_raw_value", &borrowed<&StreamReader::read_raw_value>)
      .def("skip_value", &borrowed<&StreamReader::skip_value, size_t>, nb::arg("depth") = 0)
      .def("ensure_finished", &borrowed<&StreamReader::ensure_finished>)
      .def("fail", &borrowed<kFailWithMessage, std::string>, nb::arg("message"))
      .def_prop_ro("_stream", [](const StreamReader& r) { return r.source().stream(); })
      .def_prop_ro("_buffer", [](const StreamReader& r) { return r.source().buffer(); })
      .def_prop_ro("_position", [](const StreamReader& r) { return r.engine().position(); })
      .def_prop_ro("_buffer_start", [](const StreamReader& r) { return r.engine().buffer_start(); })
      .def_prop_ro("_at_eof", [](const StreamReader& r) { return r.engine().at_eof(); });

  nb::class_<DumpUnitIterator> dump_unit_iterator_class(
      io, "_DumpUnits", "The units of a streamed dump, one at a time");
  // next() marks the end with None, and the binding is told to treat that as the end of iteration.
  // This works because a unit is always delivered as a tuple.
  pavix::py::bind_iterator(dump_unit_iterator_class, &DumpUnitIterator::next,
                           pavix::py::IterationEnd::none);
  dump_unit_iterator_class.def("close", &DumpUnitIterator::close);

  io.def("read_dump_metadata", &pavix::io::binding::read_dump_metadata, nb::arg("path"));
  io.def(
      "iter_dump_units",
      [](nb::handle path, std::optional<size_t> selected) {
        // A path only, checked before anything is kept: see read_dump_metadata.
        nb::object name = nb::steal(PyOS_FSPath(path.ptr()));
        if (!name) pavix::py::throw_pending();
        // The iterator keeps the converted path, so a path-like object is asked for its path once,
        // here, and not again when the file is opened. nanobind takes ownership of the returned
        // pointer.
        return new DumpUnitIterator(std::move(name), selected);
      },
      nb::arg("path"), nb::arg("selected_occurrence").none());
  // Holds the reader object and so keeps it alive. The reader must already stand at the value of a
  // "data" member; an object of another type is noticed at the first request, when it is cast.
  io.def(
      "iter_dump_data_object",
      [](nb::object reader) { return new DumpUnitIterator(std::move(reader)); }, nb::arg("reader"));
  io.attr("MAX_JSON_DEPTH") = pavix::io::kMaxJsonDepth;
  io.attr("MAX_CAPTURE_BYTES") = pavix::io::kMaxCaptureBytes;
  io.attr("READ_CHUNK_CHARS") = pavix::io::kReadChunkChars;
}
