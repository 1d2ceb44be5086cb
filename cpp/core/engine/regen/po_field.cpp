/*
 * Decodes the quoted literals of a directive's pieces into one string, in order, and throws at the
 * first piece that does not fit, so a caller never gets a partial value.
 */
#include "regen/po_field.hpp"

#include <string>

#include "pavix/common/errors.hpp"
#include "pavix/po/literal.hpp"

namespace pavix::regen {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The end of the literal that starts at `begin` (just past its closing quote), or npos.
std::size_t literal_end(std::string_view piece, std::size_t begin) {
  for (std::size_t i = begin + 1; i < piece.size(); ++i) {
    // The byte after a backslash is skipped, so an escaped quote does not end the literal and an
    // escaped backslash does not hide the closing quote.
    if (piece[i] == '\\') {
      ++i;
    } else if (piece[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

[[noreturn]] void fail(std::string_view piece) {
  throw ValueError("PO string literal expected: " + std::string(piece));
}

void append_piece(std::string_view piece, std::string& out) {
  std::size_t at = 0;
  bool any = false;
  while (true) {
    while (at < piece.size() && is_blank(piece[at])) ++at;
    // A comment counts only after a literal: "a" # x gives a, while a piece that starts with #
    // fails on the next line.
    if (at == piece.size() || (any && piece[at] == '#')) break;
    if (piece[at] != '"') fail(piece);
    const std::size_t end = literal_end(piece, at);
    if (end == std::string_view::npos) fail(piece);
    const std::string_view literal = piece.substr(at, end - at);
    if (auto error = po::unescape_po_literal(literal, out))
      throw ValueError(po::describe_literal_error(*error, literal));
    any = true;
    at = end;
  }
  if (!any) fail(piece);
}

}  // namespace

std::string po_field_value(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (std::string_view piece : pieces) append_piece(piece, out);
  return out;
}

}  // namespace pavix::regen
