// The failures of the interchange text writer, as plain values, and their texts.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "failure/io_error.hpp"

namespace pavix::failure {

// A key that occurs twice where keys must be unique, and where (for example
// "units[3].targets" or "document.extensions").
struct DuplicateKey {
  std::string key;
  std::string path;
  bool operator==(const DuplicateKey&) const = default;
};

// A canonical line longer than the writer allows.
struct LineTooLong {
  std::uint64_t length = 0;
  std::uint64_t maximum = 0;
  bool operator==(const LineTooLong&) const = default;
};

// An operation on a writer that is no longer open; both texts are static, such as
// "write a unit" and "closed".
struct InvalidState {
  const char* operation = "";
  const char* state = "";
  friend bool operator==(const InvalidState& a, const InvalidState& b) {
    return std::string(a.operation) == b.operation && std::string(a.state) == b.state;
  }
};

using WriterError = std::variant<IoError, DuplicateKey, LineTooLong, InvalidState>;

// "failed to write Pavix document: " + the I/O error's text; "duplicate key " + the key in
// its quoted display form + " in " + path; "canonical line is N bytes; maximum is M bytes";
// "cannot " + operation + " while writer is " + state.
std::string format_writer_error(const WriterError& error);

}  // namespace pavix::failure
