// Exception types thrown by engines. They carry no interpreter objects, so engine code
// stays free of Python.h; each extension module maps them to interpreter exceptions.
#pragma once

#include <stdexcept>
#include <string>

namespace pavix {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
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

struct OSError : Error {
  OSError(int error_number, const std::string& message)
      : Error(message), errno_value(error_number) {}
  int errno_value;
};

// An error of one of the system's own families (for example a message-syntax error):
// raised as the exception class `class_name` of the Python module `module`.
struct NamedError : Error {
  NamedError(std::string module_name, std::string class_name, const std::string& message)
      : Error(message), module(std::move(module_name)), name(std::move(class_name)) {}
  std::string module;
  std::string name;
};

}  // namespace pavix
