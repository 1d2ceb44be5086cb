// The failure of a native output file as an exception the engines throw and the binding
// catches: it carries the I/O error value, which the module renders as a plain OSError with
// the error's text ("<system text> (os error N)" or the own layer's message) and the file's
// name as its `filename`.
#pragma once

#include <exception>
#include <string>

#include "failure/io_error.hpp"

namespace pavix::file_output {

struct OutputFailure : std::exception {
  OutputFailure(failure::IoError e, std::string file)
      : error(std::move(e)), text(error.text()), path(std::move(file)) {}
  const char* what() const noexcept override { return text.c_str(); }

  failure::IoError error;
  std::string text;
  std::string path;  // the output file the failure concerns
};

}  // namespace pavix::file_output
