// Splitting text at a separator, without copying.
#pragma once

#include <string_view>
#include <vector>

namespace pavix::text {

// Every piece between separators, empty pieces included ("a;;b" gives "a", "", "b").
inline std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + separator.size();
  }
}

}  // namespace pavix::text
