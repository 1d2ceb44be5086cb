// File conversion between PO, TMX and XLIFF without interpreter objects: the format names
// choose one of four routes (PO to TMX or XLIFF, TMX or XLIFF to PO, TMX or XLIFF to TMX or
// XLIFF, and PO to PO, which is always declined), the mode is checked for the route, and the
// route runs. Plain C++: callers run it with the interpreter lock released.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pavix::conversion {

struct ConversionRequest {
  std::string source_path;
  std::string target_path;
  std::string input_format;   // "po", "tmx" or "xliff" (exact)
  std::string output_format;  // "po", "tmx" or "xliff"
  std::optional<std::string> source_language;
  std::optional<std::string> target_language;
  std::string mode = "full";  // a PO mode for PO input, else "full", "text" or "text_status"
  bool copy_if_same = false;
};

// Checks the format names and the mode of a request without touching a file; nothing
// when the request is valid or declined outright (PO to PO). Throws ValueError
// "format_name must be 'tmx' or 'xliff', got \"<name>\"", "mode must be 'full', 'text', or
// 'text_status', got \"<mode>\"" or the PO mode error.
void check_conversion_request(const ConversionRequest& request);

// The number of units (TMX or XLIFF output) or PO entries (PO output) written, or none when
// the conversion is declined; a declined or failed conversion leaves the target as it was.
// Throws the errors of check_conversion_request and of the route: ValueError for data and
// XML errors, OSError for input failures, file_output::OutputFailure for the output file.
std::optional<std::uint64_t> convert_interchange(const ConversionRequest& request);

}  // namespace pavix::conversion
