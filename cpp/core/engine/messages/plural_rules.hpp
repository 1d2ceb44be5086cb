// Parsed CLDR plural conditions ("n % 10 = 2..4 and n % 100 != 12..14") and their
// evaluation against the operands of a number.
//
// A range after "=" or "!=" holds whole numbers only, as CLDR defines it: "n = 0..1" is
// false for 0.5 (a fractional operand lies in no range).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/plural_operands.hpp"

namespace pavix::messages {

struct Range {
  uint64_t start = 0;
  uint64_t end = 0;
  bool contains(const Operand& value) const;
  bool operator==(const Range&) const = default;
};

struct Relation {
  char operand = 'n';
  std::optional<uint64_t> modulus;
  bool negated = false;
  std::vector<Range> ranges;

  bool matches(const PluralOperands& operands) const;
  // The same test for whole numbers as a gettext expression over n.
  std::string gettext_expression() const;
  bool operator==(const Relation&) const = default;
};

struct Rule {
  std::vector<std::vector<Relation>> alternatives;

  bool matches(const PluralOperands& operands) const;
  std::string gettext_expression() const;
  bool operator==(const Rule&) const = default;
};

// Throws ValueError "Unsupported CLDR <version> plural relation: '<text>'" (the text as
// given, quoted as the interpreter quotes it) for a relation outside the accepted syntax.
Relation parse_relation(std::string_view text);
Rule parse_rule(std::string_view text);

}  // namespace pavix::messages
