#include "bindings/json_i18n/leaf_source.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/json_decode_error.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {
namespace {

const py::ModuleAttribute kOpen{"io", "open"};

nb::object open_text(nb::handle path) {
  return py::current_value(kOpen)(path, "r", nb::arg("encoding") = "utf-8-sig",
                                  nb::arg("newline") = "");
}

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

OpenedFile::OpenedFile(nb::handle filepath)
    : file_(open_text(filepath)), source_(file_), reader_(source_) {}

OpenedFile::~OpenedFile() {
  try {
    close();
  } catch (nb::python_error&) {
  }
}

void OpenedFile::close() {
  nb::object file = std::move(file_);
  file_ = nb::object();
  if (file.is_valid()) file.attr("close")();
}

}  // namespace pavix::json_i18n::binding
