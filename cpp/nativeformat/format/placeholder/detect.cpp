#include "format/placeholder/detect.hpp"

namespace pavix::nativeformat::placeholder {

PlaceholderResult<std::vector<PlaceholderOccurrence>> detect_placeholders_in_text(
    std::string_view text, const PlaceholderOptions& options) {
  if (text.size() > options.max_input_bytes) {
    return input_too_large(text.size(), options.max_input_bytes);
  }
  return std::vector<PlaceholderOccurrence>{};
}

}  // namespace pavix::nativeformat::placeholder
