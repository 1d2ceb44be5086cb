/*
 * Maps native failure values to Python exceptions and always leaves by throwing. A writer error is
 * first split into I/O and other failures, and the I/O part takes the same path as errors raised
 * directly. That path picks the exception class by kind, then its arguments by whether an
 * operating-system error number is present.
 */
#include "error_conversion.hpp"

#include <variant>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::nativeformat {
namespace {

using failure::IoErrorKind;

// The builtin exception class of an I/O failure's kind.
const char* exception_class(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::not_found:
      return "FileNotFoundError";
    case IoErrorKind::permission_denied:
      return "PermissionError";
    case IoErrorKind::connection_refused:
      return "ConnectionRefusedError";
    case IoErrorKind::connection_reset:
      return "ConnectionResetError";
    case IoErrorKind::connection_aborted:
      return "ConnectionAbortedError";
    case IoErrorKind::broken_pipe:
      return "BrokenPipeError";
    case IoErrorKind::already_exists:
      return "FileExistsError";
    case IoErrorKind::would_block:
      return "BlockingIOError";
    case IoErrorKind::not_a_directory:
      return "NotADirectoryError";
    case IoErrorKind::is_a_directory:
      return "IsADirectoryError";
    case IoErrorKind::timed_out:
      return "TimeoutError";
    case IoErrorKind::interrupted:
      return "InterruptedError";
    case IoErrorKind::out_of_memory:
      return "MemoryError";
    // Leaves the switch for the general class below.
    case IoErrorKind::other:
      break;
  }
  return "OSError";
}

}  // namespace

// The kind alone chooses the class, and the error number decides the form. For example, kind
// not_found with number 2, no path of its own and filename "a.po" gives FileNotFoundError with 2,
// the text and "a.po".
void raise_io_error(const failure::IoError& error, const std::optional<std::string>& filename) {
  const std::string cls = exception_class(error.kind);
  const std::string text = error.text();
  // MemoryError takes no errno or filename, so that kind goes this way even when it has a number.
  if (!error.error_number || error.kind == IoErrorKind::out_of_memory) {
    throw table_error<NamedError>(cls, ErrorCode::io_error_text, text);
  }
  // The path recorded in the error wins over the caller's filename, which only fills the gap.
  throw OSError(OSError::Form::errno_and_message, *error.error_number, text,
                error.path ? error.path : filename, cls);
}

void raise_writer_error(const failure::WriterError& error,
                        const std::optional<std::string>& filename) {
  // raise_io_error does not return, so the code below sees only the other kinds of failure.
  if (const auto* io = std::get_if<failure::IoError>(&error)) raise_io_error(*io, filename);
  // A call on a writer that is no longer open is a misuse, not bad data.
  if (std::holds_alternative<failure::InvalidState>(error)) {
    throw RuntimeError(failure::format_writer_error(error));
  }
  throw ValueError(failure::format_writer_error(error));
}

}  // namespace pavix::nativeformat
