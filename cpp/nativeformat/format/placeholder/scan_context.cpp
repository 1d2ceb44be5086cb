#include "format/placeholder/scan_context.hpp"

namespace pavix::nativeformat::placeholder {

PlaceholderResult<std::optional<std::size_t>> ScanContext::brackets(std::size_t open_at,
                                                                    std::size_t reported_at,
                                                                    char open, char close) {
  if (!last_scan_ || last_scan_->open_at != open_at || last_scan_->reported_at != reported_at ||
      last_scan_->open != open) {
    last_scan_.emplace(
        BracketScan{open_at, reported_at, open,
                    scan_brackets(text, open_at, reported_at, open, close, options)});
  }
  return last_scan_->result;
}

}  // namespace pavix::nativeformat::placeholder
