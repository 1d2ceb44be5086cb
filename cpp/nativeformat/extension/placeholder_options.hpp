// Reads the option arguments shared by the placeholder functions into the engine's options.
#pragma once

#include <nanobind/nanobind.h>

#include "format/placeholder/options.hpp"

namespace pavix::nativeformat {

struct OptionArguments {
  nanobind::handle syntaxes;
  nanobind::handle gettext_flags;
  bool auto_detect = true;
  nanobind::handle max_input_bytes;
  nanobind::handle max_occurrences;
  nanobind::handle max_placeholder_bytes;
  nanobind::handle max_nesting;
};

// Converts every argument first (type errors), then builds the syntax lists (an unknown
// syntax is a ValueError) and finally applies the limits (0 is a ValueError).
placeholder::PlaceholderOptions build_options(const OptionArguments& arguments);

// Raises the engine's error as a ValueError carrying its message.
[[noreturn]] void raise_engine_error(const placeholder::PlaceholderError& error);

}  // namespace pavix::nativeformat
