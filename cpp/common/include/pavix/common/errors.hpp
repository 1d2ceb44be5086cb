// Exception types thrown by engines and bindings. They carry no interpreter objects, so engine
// code stays free of Python.h; one translation function (pavix/py/error_translation.hpp) maps
// them to interpreter exceptions with their exact messages. Messages of the system's own are
// entries of the one table (pavix/common/error_table.hpp), thrown with `throw_error`.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pavix {

// A message that shows a caller's text the way repr() shows a str: `before`, the quoted
// text, `after`. The translation layer quotes with the interpreter's own repr(), so a message
// never disagrees with the interpreter about which characters print as they are.
struct QuotedMessage {
  std::string before;
  std::string value;  // UTF-8; encoded surrogates (from texts with lone surrogates) allowed
  std::string after;
};

// One piece of a message made from a table entry: a text as it stands, or a text shown the
// way repr() shows a str.
struct MessagePart {
  std::string text;  // UTF-8; encoded surrogates allowed
  bool quoted = false;
};

enum class ErrorCode : std::uint16_t;

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
  // what() holds the message quoted by the engines' copy of the printable rule.
  explicit Error(QuotedMessage message);
  // A message of the table: what() joins the parts (quoted ones by the engines' rule).
  Error(ErrorCode entry, std::vector<MessagePart> parts);

  std::optional<QuotedMessage> quoted;
  std::optional<ErrorCode> code;   // the table entry the error was thrown by
  std::vector<MessagePart> parts;  // its message, when thrown by a table entry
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
  // How the interpreter exception is made.
  enum class Form : std::uint8_t {
    // OSError(errno, message[, filename]): the interpreter picks the subclass of the errno
    // (FileNotFoundError, ...), or `class_name` is raised instead when it is set.
    errno_and_message,
    // A plain OSError whose one argument is the message; errno, strerror and filename are set
    // on it when `errno_value` is not 0, so it reads "[Errno N] <message>: '<file>'".
    plain,
  };
  OSError(int error_number, const std::string& message)
      : Error(message), errno_value(error_number) {}
  // The same with a message of the table (error_message(entry, ...)).
  OSError(int error_number, ErrorCode entry, std::vector<MessagePart> message_parts)
      : Error(entry, std::move(message_parts)), errno_value(error_number) {}
  // The same error about the file at `path`, raised with that path as its filename.
  OSError(int error_number, const std::string& message, std::string path)
      : Error(message), errno_value(error_number), filename(std::move(path)) {}
  // `path` given (an empty one too) is the filename; none: the error names no file.
  OSError(Form how, int error_number, const std::string& message,
          std::optional<std::string> path = std::nullopt, std::string raised_class = {})
      : Error(message),
        errno_value(error_number),
        filename(path.value_or(std::string())),
        form(how),
        class_name(std::move(raised_class)),
        names_file(path.has_value()) {}
  int errno_value;
  std::string filename;  // empty: the error names no file (unless `names_file`)
  Form form = Form::errno_and_message;
  std::string class_name;   // a builtin subclass of OSError; empty: as `form` says
  bool names_file = false;  // `filename` is the file named, even when empty
};

// Raised as json.JSONDecodeError(message, document, position): a ValueError that carries the
// document and a position in it (in characters), so callers can show where a JSON text went
// wrong.
struct JsonDecodeError : Error {
  JsonDecodeError(const std::string& message, std::string decoded_document,
                  std::uint64_t character_position)
      : Error(message), document(std::move(decoded_document)), position(character_position) {}
  std::string document;  // UTF-8; encoded surrogates allowed
  std::uint64_t position;
};

// An error of one of the system's own families (for example a message-syntax error):
// raised as the exception class `class_name` of the Python module `module`.
struct NamedError : Error {
  NamedError(std::string module_name, std::string class_name, const std::string& message)
      : Error(message), module(std::move(module_name)), name(std::move(class_name)) {}
  NamedError(std::string module_name, std::string class_name, QuotedMessage message)
      : Error(std::move(message)), module(std::move(module_name)), name(std::move(class_name)) {}
  // The builtin exception class `class_name` (chosen at run time) with a message of the table.
  NamedError(std::string class_name, ErrorCode entry, std::vector<MessagePart> message_parts)
      : Error(entry, std::move(message_parts)), module("builtins"), name(std::move(class_name)) {}
  std::string module;
  std::string name;
};

}  // namespace pavix
