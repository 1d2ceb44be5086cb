/*
 * Turns C library error numbers into error values, and those values into text and exceptions. An
 * error made from a number stores no message, because its wording is looked up when the text is
 * asked for. An own error carries its message and no number, and the presence of the number is
 * what tells the two apart.
 */
#include "failure/io_error.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "pavix/common/errors.hpp"

namespace pavix::failure {
namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); both are
// thread-safe, unlike strerror for numbers it does not know.
[[maybe_unused]] const char* pick_text(const char* returned, const char*) {
  return returned;
}
// The return type of strerror_r selects one of the two overloads at compile time; the other stays
// unused, hence maybe_unused.
[[maybe_unused]] const char* pick_text(int, const char* buffer) {
  return buffer;
}

std::string describe(int error_number) {
  // Zeroed so that the XSI form still leaves a terminated string if it fails without writing. The
  // text is copied into the returned string before the buffer goes away.
  char buffer[256] = {};
  return pick_text(strerror_r(error_number, buffer, sizeof buffer), buffer);
}

}  // namespace

IoErrorKind io_error_kind(int error_number) {
  switch (error_number) {
    case ENOENT:
      return IoErrorKind::not_found;
    case EPERM:
    case EACCES:
      return IoErrorKind::permission_denied;
    case ECONNREFUSED:
      return IoErrorKind::connection_refused;
    case ECONNRESET:
      return IoErrorKind::connection_reset;
    case ECONNABORTED:
      return IoErrorKind::connection_aborted;
    case EPIPE:
      return IoErrorKind::broken_pipe;
    case EEXIST:
      return IoErrorKind::already_exists;
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two numbers differ, since two case labels of equal value are an
    // error.
    case EWOULDBLOCK:
#endif
    case EAGAIN:
      return IoErrorKind::would_block;
    case ENOTDIR:
      return IoErrorKind::not_a_directory;
    case EISDIR:
      return IoErrorKind::is_a_directory;
    case ETIMEDOUT:
      return IoErrorKind::timed_out;
    case EINTR:
      return IoErrorKind::interrupted;
    case ENOMEM:
      return IoErrorKind::out_of_memory;
    default:
      return IoErrorKind::other;
  }
}

IoError IoError::from_errno(int error_number) {
  return {error_number, io_error_kind(error_number), {}, std::nullopt};
}

IoError IoError::own(IoErrorKind kind, std::string message) {
  return {std::nullopt, kind, std::move(message), std::nullopt};
}

IoError IoError::own(IoErrorKind kind, ErrorCode entry) {
  return own(kind, error_text(entry, {}));
}

std::string IoError::text() const {
  if (!error_number) return message;
  // On Linux, ENOENT (2) gives "No such file or directory (os error 2)".
  return describe(*error_number) + " (os error " + std::to_string(*error_number) + ")";
}

void throw_io_error(const IoError& error) {
  if (error.path) throw OSError(error.error_number.value_or(0), error.text(), *error.path);
  throw OSError(error.error_number.value_or(0), error.text());
}

}  // namespace pavix::failure
