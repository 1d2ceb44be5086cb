// The interchange writer's error value and its messages.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "unit_ids/io_error.hpp"

namespace pavix::interchange {

using IoError = unit_ids::IoError;

// "failed to write Pavix document: {the I/O error's text}"
struct WriterIoError {
  IoError error;
  friend bool operator==(const WriterIoError&, const WriterIoError&) = default;
};

// "duplicate key {key in quoted display form} in {path}"
struct DuplicateKey {
  std::string path;
  std::string key;
  friend bool operator==(const DuplicateKey&, const DuplicateKey&) = default;
};

// "canonical line is {length} bytes; maximum is {maximum} bytes"
struct CanonicalLineTooLong {
  std::uint64_t length = 0;
  std::uint64_t maximum = 0;
  friend bool operator==(const CanonicalLineTooLong&, const CanonicalLineTooLong&) = default;
};

// "cannot {operation} while writer is {state}", both static texts such as "write a unit"
// and "closed".
struct InvalidState {
  const char* operation = "";
  const char* state = "";
  friend bool operator==(const InvalidState& a, const InvalidState& b) {
    return std::string(a.operation) == b.operation && std::string(a.state) == b.state;
  }
};

using WriterError = std::variant<WriterIoError, DuplicateKey, CanonicalLineTooLong, InvalidState>;

std::string format_writer_error(const WriterError& error);

}  // namespace pavix::interchange
