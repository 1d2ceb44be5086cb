// Positions and the diagnostic value of the interchange text. Every failure of the format is
// a SyntaxDiagnostic returned to the caller: a message, the span it applies to and a kind
// that selects its code ("PVX001" for kind 0 ... "PVX017" for kind 16).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace pavix::interchange {

// A point in the input: 1-based line, 1-based column in characters (indentation included),
// and absolute byte offset from the start of the input.
struct TextPosition {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t offset = 0;

  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// A half-open byte range with both ends as positions; start_offset == start.offset and
// end_offset == end.offset.
struct TextSpan {
  std::uint64_t start_offset = 0;
  std::uint64_t end_offset = 0;
  TextPosition start;
  TextPosition end;

  static TextSpan at(TextPosition point) { return {point.offset, point.offset, point, point}; }
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The codes of the format, in code order. The syntax layer raises the kinds marked (s); the
// others belong to the reader and its record decoder.
enum class DiagnosticKind : std::uint8_t {
  io = 0,                   // PVX001 a read or the unit-id registry failed
  invalid_utf8 = 1,         // PVX002 (s)
  line_too_long = 2,        // PVX003 (s)
  indentation = 3,          // PVX004 (s)
  missing_magic = 4,        // PVX005
  unsupported_version = 5,  // PVX006
  missing_document = 6,     // PVX007
  missing_field = 7,        // PVX008
  duplicate = 8,            // PVX009 (s)
  unknown_entry = 9,        // PVX010 (s)
  invalid_string = 10,      // PVX011 (s)
  invalid_integer = 11,     // PVX012 (s)
  invalid_enum_value = 12,  // PVX013
  syntax = 13,              // PVX014 (s)
  unclosed_block = 14,      // PVX015 (s)
  nesting_limit = 15,       // PVX016 (s)
  invalid_value = 16,       // PVX017 (s)
};

inline constexpr std::uint8_t kDiagnosticKindCount = 17;

struct SyntaxDiagnostic {
  std::string message;
  TextSpan span;
  DiagnosticKind kind = DiagnosticKind::syntax;

  friend bool operator==(const SyntaxDiagnostic&, const SyntaxDiagnostic&) = default;
};

// "PVX001" ... "PVX017".
std::string_view diagnostic_code(DiagnosticKind kind);

// The one-line form: code, " at line ", start line, ", column ", start column, ": ", message.
std::string diagnostic_text(const SyntaxDiagnostic& diagnostic);

// A value of the syntax layer or the diagnostic that ended the operation.
template <class T>
class SyntaxResult {
 public:
  // By reference, so a value reaches the result in a single move.
  SyntaxResult(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  SyntaxResult(const T& value) : state_(std::in_place_index<0>, value) {}
  SyntaxResult(SyntaxDiagnostic&& diagnostic)
      : state_(std::in_place_index<1>, std::move(diagnostic)) {}
  SyntaxResult(const SyntaxDiagnostic& diagnostic) : state_(std::in_place_index<1>, diagnostic) {}

  bool ok() const { return state_.index() == 0; }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const SyntaxDiagnostic& error() const& { return std::get<1>(state_); }
  SyntaxDiagnostic&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, SyntaxDiagnostic> state_;
};

// For checks that return nothing on success.
using SyntaxCheck = std::optional<SyntaxDiagnostic>;

}  // namespace pavix::interchange
