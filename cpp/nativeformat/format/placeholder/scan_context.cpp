/*
 * Finds where a bracket closes from one shared scan per bracket kind, built at the first question
 * and kept for later ones, and falls back to a separate scan for the rest.
 */
#include "placeholder/scan_context.hpp"

namespace pavix::placeholder {

std::optional<std::size_t> ScanContext::brackets(std::size_t open_at, std::size_t reported_at,
                                                 char open, char close) {
  // Any opener but a brace uses the second oracle, which keeps the bracket pair of its first call.
  auto& oracle = open == '{' ? braces_ : parentheses_;
  if (!oracle) oracle.emplace(text, open, close, options);
  if (open_at == reported_at && oracle->accepts(open_at)) {
    const BracketOracle::Answer found = oracle->scan(open_at);
    if (found.kind == BracketOracle::Answer::Kind::closed) return found.close_at;
    if (found.kind == BracketOracle::Answer::Kind::unclosed) return std::nullopt;
    return oracle->result(open_at, found);
  }
  // Questions the shared pass cannot answer get a scan of their own.
  return scan_brackets(text, open_at, reported_at, open, close, options);
}

}  // namespace pavix::placeholder
