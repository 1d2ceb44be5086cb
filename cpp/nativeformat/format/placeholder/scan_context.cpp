#include "format/placeholder/scan_context.hpp"

namespace pavix::nativeformat::placeholder {

std::optional<std::size_t> ScanContext::brackets(std::size_t open_at, std::size_t reported_at,
                                                 char open, char close) {
  if (last_scan_ && last_scan_->open_at == open_at && last_scan_->reported_at == reported_at &&
      last_scan_->open == open) {
    return last_scan_->close;
  }
  auto scanned = scan_brackets(text, open_at, reported_at, open, close, options);
  if (!scanned) {
    fail(scanned.error());
    return std::nullopt;
  }
  last_scan_.emplace(BracketScan{open_at, reported_at, open, scanned.value()});
  return scanned.value();
}

}  // namespace pavix::nativeformat::placeholder
