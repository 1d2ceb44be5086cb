// Exception types thrown by engines. They carry no interpreter objects, so engine code
// stays free of Python.h; one translation layer (pavix/py/error_translation.hpp) maps them to
// interpreter exceptions with their exact messages.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace pavix {

// A message that shows a caller's text the way repr() shows a str: `before`, the quoted
// text, `after`. The translation layer quotes with the interpreter's own repr(), so a message
// never disagrees with the interpreter about which characters print as they are.
struct QuotedMessage {
  std::string before;
  std::string value;  // UTF-8; encoded surrogates (from texts with lone surrogates) allowed
  std::string after;
};

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
  // what() holds the message quoted by the engines' copy of the printable rule.
  explicit Error(QuotedMessage message);

  std::optional<QuotedMessage> quoted;
};

struct ValueError : Error {
  using Error::Error;
};

struct TypeError : Error {
  using Error::Error;
};

struct RuntimeError : Error {
  using Error::Error;
};

// Raised as OverflowError: an integer argument outside the range a limit or count accepts.
struct OverflowError : Error {
  using Error::Error;
};

struct OSError : Error {
  OSError(int error_number, const std::string& message)
      : Error(message), errno_value(error_number) {}
  // The same error about the file at `path`, raised with that path as its filename.
  OSError(int error_number, const std::string& message, std::string path)
      : Error(message), errno_value(error_number), filename(std::move(path)) {}
  int errno_value;
  std::string filename;  // empty: the error names no file
};

// An error of one of the system's own families (for example a message-syntax error):
// raised as the exception class `class_name` of the Python module `module`.
struct NamedError : Error {
  NamedError(std::string module_name, std::string class_name, const std::string& message)
      : Error(message), module(std::move(module_name)), name(std::move(class_name)) {}
  NamedError(std::string module_name, std::string class_name, QuotedMessage message)
      : Error(std::move(message)), module(std::move(module_name)), name(std::move(class_name)) {}
  std::string module;
  std::string name;
};

}  // namespace pavix
