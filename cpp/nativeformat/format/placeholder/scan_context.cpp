#include "format/placeholder/scan_context.hpp"

namespace pavix::nativeformat::placeholder {

std::optional<std::size_t> ScanContext::brackets(std::size_t open_at, std::size_t reported_at,
                                                 char open, char close) {
  auto& oracle = open == '{' ? braces_ : parentheses_;
  if (!oracle) oracle.emplace(text, open, close, options);
  PlaceholderResult<std::optional<std::size_t>> scanned = std::optional<std::size_t>();
  if (open_at == reported_at && oracle->accepts(open_at)) {
    scanned = oracle->scan(open_at);
  } else {
    // Questions the shared pass cannot answer get a scan of their own.
    scanned = scan_brackets(text, open_at, reported_at, open, close, options);
  }
  if (!scanned) {
    fail(scanned.error());
    return std::nullopt;
  }
  return scanned.value();
}

}  // namespace pavix::nativeformat::placeholder
