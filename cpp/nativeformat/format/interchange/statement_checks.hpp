// The checks by which a record decoder makes sure a statement or a value has the form it
// expects, and the diagnostics for unknown and repeated entries. A failing check consumes
// what it was given and returns the diagnostic; a passing one returns the payload.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "interchange/diagnostic.hpp"
#include "interchange/property_value.hpp"
#include "interchange/small_key_set.hpp"
#include "interchange/statement.hpp"

namespace pavix::interchange {

// Statement forms: "{name} must be a {form}" (PVX014) at the statement's span.
SyntaxResult<PropertyValue> expect_property(Statement&& statement);
SyntaxResult<std::pair<std::string, PropertyValue>> expect_named_property(Statement&& statement);
SyntaxResult<std::string> expect_named_block(Statement&& statement);
SyntaxCheck expect_block(Statement&& statement);

// Value kinds: "{field} requires a {kind}" (PVX017) at `span`.
SyntaxResult<std::string> expect_quoted_string(PropertyValue&& value, std::string_view field,
                                               const TextSpan& span);
SyntaxResult<std::int64_t> expect_decimal_integer(PropertyValue&& value, std::string_view field,
                                                  const TextSpan& span);
SyntaxResult<std::string> expect_enum_identifier(PropertyValue&& value, std::string_view field,
                                                 const TextSpan& span);
SyntaxResult<std::vector<std::string>> expect_string_array(PropertyValue&& value,
                                                           std::string_view field,
                                                           const TextSpan& span);

// "unknown field or block {quoted name} in {context}" (PVX010) at the statement's span.
SyntaxDiagnostic unknown_field_error(const Statement& statement, std::string_view context);

// The names seen in one block body.
using SeenFieldNames = SmallKeySet;

// Records `name`; "duplicate field {quoted name}" (PVX009) at `span` when it was seen.
SyntaxCheck check_duplicate_field(SeenFieldNames& seen, std::string_view name,
                                  const TextSpan& span);

// "duplicate {kind word} {quoted name}" (PVX009) at `span`.
SyntaxDiagnostic duplicate_key_error(std::string_view kind_word, std::string_view name,
                                     const TextSpan& span);

// Positions of decoded fields, in the order they were met, with an index from each name to
// its latest entry (an earlier entry of the same name stays listed but is no longer indexed).
struct FieldPosition {
  std::string name;
  TextSpan span;
  std::uint8_t kind = 0;  // chosen by the decoder
};

class FieldPositionLog {
 public:
  void push(std::string_view name, std::uint8_t kind, const TextSpan& span);
  const std::vector<FieldPosition>& entries() const { return entries_; }
  // The latest entry named `name`, or null.
  const FieldPosition* latest(std::string_view name) const;

 private:
  std::vector<FieldPosition> entries_;
  std::unordered_map<std::string, std::size_t> latest_;
};

inline void push_ordered_field(FieldPositionLog& log, std::string_view name, std::uint8_t kind,
                               const TextSpan& span) {
  log.push(name, kind, span);
}

}  // namespace pavix::interchange
