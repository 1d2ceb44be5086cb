// Input and output failures as plain values. Engines return or carry them while the
// interpreter lock is released; the binding turns them into exceptions once it holds the
// lock again. An error is either the operating system's (it keeps the error number) or one
// the program's own I/O layer made (a kind and a text, such as a short write).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pavix/common/error_table.hpp"

namespace pavix::failure {

// What went wrong, as far as a caller can act on it; each kind has its exception class.
enum class IoErrorKind : std::uint8_t {
  not_found,
  permission_denied,
  connection_refused,
  connection_reset,
  connection_aborted,
  broken_pipe,
  already_exists,
  would_block,
  not_a_directory,
  is_a_directory,
  timed_out,
  interrupted,
  out_of_memory,
  other,
};

// The kind of a C library error number (ENOENT, EACCES, ...); `other` for the rest.
IoErrorKind io_error_kind(int error_number);

struct IoError {
  std::optional<int> error_number;  // set for the operating system's errors
  IoErrorKind kind = IoErrorKind::other;
  std::string message;  // the own layer's text; empty for operating-system errors
  // The file or folder the error is about when it is not the caller's (a temporary file's
  // folder); it is then raised as the error's file name in place of the one the caller names.
  std::optional<std::string> path;

  static IoError from_errno(int error_number);
  static IoError own(IoErrorKind kind, std::string message);
  // The own layer's error with the message of a table row.
  static IoError own(IoErrorKind kind, ErrorCode entry);

  // The operating system's description of the number and " (os error N)", or the own text.
  std::string text() const;

  bool operator==(const IoError&) const = default;
};

// Throws `error` as pavix::OSError: its number (0 for the own layer's), its text, and its
// `path` as the file name when it has one.
[[noreturn]] void throw_io_error(const IoError& error);

}  // namespace pavix::failure
