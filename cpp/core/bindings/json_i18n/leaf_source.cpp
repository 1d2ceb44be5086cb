#include "bindings/json_i18n/leaf_source.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/json_decode_error.hpp"
#include "pavix/py/lock_free_file.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {
namespace {

// The error of the sqlite3 module's class for a result code, as its own connections would
// raise it.
ErrorCode sqlite_error(int code) {
  switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
      return ErrorCode::sqlite_integrity_error;
    case SQLITE_NOMEM:
    case SQLITE_INTERNAL:
      return ErrorCode::sqlite_internal_error;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ErrorCode::sqlite_database_error;
    default:
      return ErrorCode::sqlite_operational_error;
  }
}

}  // namespace

ReaderLimits current_limits() {
  return ReaderLimits{io::binding::max_json_depth(), io::binding::max_capture_bytes()};
}

FileReading current_reading() {
  return FileReading{current_limits(), io::binding::read_chunk_chars()};
}

void raise_translated(const io::binding::StreamChunkSource* source,
                      const io::JsonPullReader* reader) {
  try {
    throw;
  } catch (const io::JsonReadError& error) {
    // Without the text read (a failure outside a read), the document is empty.
    PyObject* buffer = source ? source->buffer().ptr() : nullptr;
    Py_ssize_t position = reader ? static_cast<Py_ssize_t>(reader->position()) : 0;
    py::throw_json_decode_error(error.what(), buffer ? buffer : Py_None, position);
  } catch (const InvalidJsonString& error) {
    // The interpreter's decoder refuses the literal with its own message and position.
    io::binding::json_loads(py::to_str_keeping_surrogates(error.raw));
    throw_error(ErrorCode::invalid_json_string);
  } catch (const io::Utf8DecodeError& error) {
    // The interpreter's decoder refuses the bytes with its own UnicodeDecodeError.
    py::Ref decoded(PyUnicode_DecodeUTF8(error.bytes.data(),
                                         static_cast<Py_ssize_t>(error.bytes.size()), "strict"));
    if (!decoded) py::throw_pending();
    throw_error(ErrorCode::json_file_not_utf8);
  } catch (const io::SqliteError& error) {
    std::string message = error.what();
    constexpr std::string_view kPrefix = "SQLite error: ";
    if (message.starts_with(kPrefix)) message.erase(0, kPrefix.size());
    throw_error(sqlite_error(error.code), message);
  }
}

void expect_path(nb::handle filepath) {
  if (!PyUnicode_Check(filepath.ptr())) py::throw_expected("str", filepath.ptr());
}

OpenBytes file_opener(nb::handle filepath) {
  expect_path(filepath);
  // The name as the interpreter's open() encodes it for the file system.
  const py::Ref encoded(PyUnicode_EncodeFSDefault(filepath.ptr()));
  if (!encoded) py::throw_pending();
  std::string path(PyBytes_AS_STRING(encoded.get()),
                   static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get())));
  return [path = std::move(path)] { return py::open_lock_free(path); };
}

OpenedFile::OpenedFile(nb::handle filepath) {
  OpenBytes open = file_opener(filepath);
  const std::size_t chunk_chars = io::binding::read_chunk_chars();
  file_ = std::make_unique<JsonFile>(open(), chunk_chars);
}

}  // namespace pavix::json_i18n::binding
