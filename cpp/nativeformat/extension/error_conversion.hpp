// Exceptions from the native error values of the writers and the I/O layer. Engines keep
// their failures as values while the interpreter lock is released; the binding calls these
// once it holds the lock again.
//
// An operating-system error becomes the OSError subclass of its kind (FileNotFoundError,
// PermissionError, ..., OSError itself for the rest) called with (errno, text, filename),
// so the exception's errno, strerror and filename hold them; out of memory is MemoryError
// with the text alone. An error of the own I/O layer becomes the class of its kind with its
// text alone. A writer error other than I/O is ValueError with its text.
#pragma once

#include <optional>
#include <string>

#include "failure/io_error.hpp"
#include "failure/writer_error.hpp"

namespace pavix::nativeformat {

// Throws the error the interpreter raises for it (pavix/common/errors.hpp).
[[noreturn]] void raise_io_error(const failure::IoError& error,
                                 const std::optional<std::string>& filename);

// I/O failures go to raise_io_error with `filename`, the file the writer writes.
[[noreturn]] void raise_writer_error(const failure::WriterError& error,
                                     const std::optional<std::string>& filename = std::nullopt);

}  // namespace pavix::nativeformat
