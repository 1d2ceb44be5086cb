/*
 * Reads JSON incrementally from a Python text stream and returns the results as Python objects.
 * Reads run an engine step inside checked(), the engine gets its text through next_chunk(), and a
 * JsonReadError leaves as a JSON decode error built from the current chunk. read_value() first
 * captures the raw text under the depth and size limits, then decodes it with json.loads.
 */
#include "bindings/io/json_stream_reader.hpp"

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/json_decode_error.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;

namespace pavix::io::binding {

namespace {

constexpr const char* kConstantsModule = "pavix._formats.pavix.dump_stream";
const py::ModuleAttribute kReadChunkChars{kConstantsModule, "_READ_CHUNK_CHARS"};
const py::ModuleAttribute kMaxCaptureBytes{kConstantsModule, "_MAX_CAPTURE_BYTES"};
const py::ModuleAttribute kMaxJsonDepth{kConstantsModule, "_MAX_JSON_DEPTH"};
const py::ModuleAttribute kJsonLoads{"json", "loads"};

size_t read_constant(const py::ModuleAttribute& constant) {
  nb::object value = py::current_value(constant);
  size_t number = PyLong_AsSize_t(value.ptr());
  // The maximum size_t is also the conversion's error mark, so a pending Python error must confirm
  // the failure; a negative or non-integer constant is thrown here.
  if (number == static_cast<size_t>(-1) && PyErr_Occurred()) pavix::py::throw_pending();
  return number;
}

}  // namespace

size_t read_chunk_chars() {
  return read_constant(kReadChunkChars);
}
size_t max_capture_bytes() {
  return read_constant(kMaxCaptureBytes);
}
size_t max_json_depth() {
  return read_constant(kMaxJsonDepth);
}

nb::object json_loads(nb::handle text) {
  return py::current_value(kJsonLoads)(text);
}

// The buffer starts as an empty str, so an error before the first chunk still has a text to
// report.
StreamChunkSource::StreamChunkSource(nb::object stream)
    : stream_(std::move(stream)), buffer_(nb::str("")) {}

bool StreamChunkSource::next_chunk(TextChunk& chunk) {
  nb::object text = stream_.attr("read")(read_chunk_chars());
  if (!PyUnicode_Check(text.ptr())) {
    py::raise_expected("str", text.ptr());
    pavix::py::throw_pending();
  }
  // The chunk's data pointer leads into this str's own storage, so the str must stay held while
  // the engine scans it. An empty read is kept too and reports the end of the stream.
  buffer_ = text;
  chunk.length = static_cast<size_t>(PyUnicode_GET_LENGTH(text.ptr()));
  chunk.width = PyUnicode_KIND(text.ptr());
  chunk.data = PyUnicode_DATA(text.ptr());
  return chunk.length > 0;
}

// Returns the step's result with its exact type, void included. Other exceptions, such as a Python
// error from the stream's read(), pass through unchanged.
template <class Step>
decltype(auto) StreamReader::checked(Step&& step) {
  try {
    return step();
  } catch (const JsonReadError& error) {
    py::throw_json_decode_error(error.what(), source_.buffer().ptr(),
                                static_cast<Py_ssize_t>(reader_.position()));
  }
}

void StreamReader::skip_whitespace() {
  checked([&] { reader_.skip_whitespace(); });
}

std::optional<char32_t> StreamReader::peek_code_point() {
  return checked([&] { return reader_.peek(); });
}

nb::object StreamReader::peek() {
  std::optional<char32_t> c = peek_code_point();
  if (!c) return nb::none();
  return nb::steal(PyUnicode_FromOrdinal(static_cast<int>(*c)));
}

char32_t StreamReader::take_code_point() {
  return checked([&] { return reader_.take(); });
}

nb::object StreamReader::take() {
  return nb::steal(PyUnicode_FromOrdinal(static_cast<int>(take_code_point())));
}

void StreamReader::expect(char32_t expected) {
  checked([&] { reader_.expect(std::u32string_view(&expected, 1)); });
}

void StreamReader::expect_text(nb::handle expected) {
  if (!PyUnicode_Check(expected.ptr())) {
    py::raise_expected("str", expected.ptr());
    pavix::py::throw_pending();
  }
  Py_UCS4* copy = PyUnicode_AsUCS4Copy(expected.ptr());
  if (!copy) pavix::py::throw_pending();
  std::u32string text(reinterpret_cast<char32_t*>(copy),
                      static_cast<size_t>(PyUnicode_GET_LENGTH(expected.ptr())));
  // The Python allocation is released before the engine runs, so a mismatch thrown by expect()
  // cannot leak it.
  PyMem_Free(copy);
  checked([&] { reader_.expect(text); });
}

std::string StreamReader::raw_value() {
  size_t depth = max_json_depth();
  size_t capture = max_capture_bytes();
  return checked([&] { return reader_.read_raw_value(depth, capture); });
}

nb::object StreamReader::read_raw_value() {
  return py::to_str_keeping_surrogates(raw_value());
}

nb::object StreamReader::read_value() {
  return json_loads(py::to_str_keeping_surrogates(raw_value()));
}

nb::object StreamReader::read_member_name() {
  constexpr const char* kMessage = "Expected a JSON object member name";
  skip_whitespace();
  // An empty optional also differs from the quote, so end of input fails with the same message as
  // a wrong character.
  if (peek_code_point() != U'"') fail(kMessage);
  std::string raw = raw_value();
  // When the native decoder gives no name, json.loads decodes the same raw text or raises its own
  // error.
  if (std::optional<std::string> name = decode_json_string(raw))
    return py::to_str_keeping_surrogates(*name);
  nb::object decoded = json_loads(py::to_str_keeping_surrogates(raw));
  if (!PyUnicode_Check(decoded.ptr())) fail(kMessage);
  return decoded;
}

void StreamReader::skip_value(size_t depth) {
  size_t max_depth = max_json_depth();
  checked([&] { reader_.skip_value(depth, max_depth); });
}

void StreamReader::ensure_finished() {
  checked([&] { reader_.ensure_finished(); });
}

// Going through checked() gives a caller's own complaint the same document and position as an
// engine error.
void StreamReader::fail(const std::string& message) {
  checked([&] { reader_.fail(message); });
  pavix::py::throw_pending();  // not reached: the engine always throws
}

void StreamReader::fail(ErrorCode fault) {
  checked([&] { reader_.fail(fault); });
  pavix::py::throw_pending();  // not reached: the engine always throws
}

}  // namespace pavix::io::binding
