/*
 * Gives a diagnostic its code and its one-line text, which shows only the start of the span.
 */
#include "interchange/diagnostic.hpp"

#include <array>

namespace pavix::interchange {

std::string_view diagnostic_code(DiagnosticKind kind) {
  // Indexed by the enum's value, so the order must follow DiagnosticKind: `syntax` is 13 and gives
  // "PVX014".
  static constexpr std::array<std::string_view, kDiagnosticKindCount> kCodes = {
      "PVX001", "PVX002", "PVX003", "PVX004", "PVX005", "PVX006", "PVX007", "PVX008", "PVX009",
      "PVX010", "PVX011", "PVX012", "PVX013", "PVX014", "PVX015", "PVX016", "PVX017"};
  // The modulo keeps a value outside the enum from reading past the table.
  return kCodes[static_cast<std::size_t>(kind) % kDiagnosticKindCount];
}

std::string diagnostic_text(const SyntaxDiagnostic& diagnostic) {
  std::string text(diagnostic_code(diagnostic.kind));
  text += " at line ";
  text += std::to_string(diagnostic.span.start.line);
  text += ", column ";
  text += std::to_string(diagnostic.span.start.column);
  text += ": ";
  text += diagnostic.message;
  return text;
}

}  // namespace pavix::interchange
