// Reads the option arguments shared by the placeholder functions into the engine's options.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "placeholder/options.hpp"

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

// The option arguments as native values, before any of them is interpreted.
struct ConvertedOptions {
  std::vector<std::string> syntaxes;
  std::vector<std::string> gettext_flags;
  bool auto_detect = true;
  std::optional<std::uint64_t> max_input_bytes;
  std::optional<std::uint64_t> max_occurrences;
  std::optional<std::uint64_t> max_placeholder_bytes;
  std::optional<std::uint64_t> max_nesting;
};

// Converts every argument (type and overflow errors only).
ConvertedOptions convert_options(const OptionArguments& arguments);

// Builds the syntax lists (an unknown syntax is a ValueError), then applies the limits (0 is
// a ValueError).
placeholder::PlaceholderOptions build_options(const ConvertedOptions& converted);

// convert_options followed by build_options.
placeholder::PlaceholderOptions build_options(const OptionArguments& arguments);

// Raises the engine's error as a ValueError carrying its message.
[[noreturn]] void raise_engine_error(const placeholder::PlaceholderError& error);

}  // namespace pavix::nativeformat
