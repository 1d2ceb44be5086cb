/*
 * Parses plural conditions into a tree and either evaluates it against a number's operands or
 * prints it as a gettext expression. parse_rule splits the text at " or " and then at " and ", and
 * parse_relation reads each piece with a RelationReader. The evaluating and the printing methods
 * walk the same tree: a rule holds if one group holds, and a group holds if all its relations do.
 * Syntax errors surface while parsing, through unsupported().
 */
#include "messages/plural_rules.hpp"

#include <charconv>

#include "_data/cldr_plural_rules.hpp"
#include "messages/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/split.hpp"

namespace pavix::messages {
namespace {

using pavix::text::split;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Yields nothing for empty text, a sign, trailing characters or a value beyond 64 bits, so callers
// need only one check.
std::optional<uint64_t> read_bound(std::string_view text) {
  text = text::strip_interpreter_space(text);
  uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A cursor over text it does not own; pos_ moves only past characters that matched, so a failed
// take() leaves room to try another token.
class RelationReader {
 public:
  explicit RelationReader(std::string_view text) : text_(text) {}

  void skip_space() {
    while (size_t length = text::interpreter_space_length_at(text_, pos_)) pos_ += length;
  }
  bool take(std::string_view token) {
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  std::string_view take_digits() {
    size_t start = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  char take_char() { return pos_ < text_.size() ? text_[pos_++] : '\0'; }
  std::string_view rest() const { return text_.substr(pos_); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

[[noreturn]] void unsupported(std::string_view relation) {
  throw_error(ErrorCode::cldr_plural_relation_unsupported, cldr::kCldrVersion, relation);
}

// gettext knows only a whole n, for which i equals n and the other operands are zero. So "v = 0"
// prints as (0 == 0), and its modulus can be dropped because 0 % m is 0.
std::string subject_of(const Relation& relation) {
  if (relation.operand != 'n' && relation.operand != 'i') return "0";
  if (!relation.modulus) return "n";
  return "(n % " + std::to_string(*relation.modulus) + ")";
}

}  // namespace

bool Range::contains(const Operand& value) const {
  if (value.fractional) return false;
  uint64_t v = value.magnitude.saturated();
  // The operand e can be negative: for 1e-3 it is -3, which must not match a range holding 3.
  if (value.negative && v != 0) return false;  // negative zero is zero
  return start <= v && v <= end;
}

bool Relation::matches(const PluralOperands& operands) const {
  const Operand* value = operands.find(operand);
  if (!value) throw_error(ErrorCode::unknown_plural_operand_name);
  Operand reduced = *value;
  // Only the magnitude is reduced and the flags stay, so 1.5 is still fractional under "n % 10 =
  // 1": that relation is false, and its "!=" form is true. The modulus must not be zero, which
  // parse_relation ensures.
  if (modulus) reduced.magnitude = WholeNumber(value->magnitude.remainder(*modulus));
  bool found = false;
  for (const Range& range : ranges)
    if (range.contains(reduced)) {
      found = true;
      break;
    }
  return found != negated;
}

// "n % 10 = 2..4" becomes (((n % 10) >= 2 && (n % 10) <= 4)). The outer parentheses let "!" negate
// the whole list of ranges rather than its first member.
std::string Relation::gettext_expression() const {
  std::string subject = subject_of(*this);
  std::string joined;
  for (const Range& range : ranges) {
    if (!joined.empty()) joined += " || ";
    if (range.start == range.end) {
      joined += subject + " == " + std::to_string(range.start);
    } else {
      joined += "(" + subject + " >= " + std::to_string(range.start) + " && " + subject +
                " <= " + std::to_string(range.end) + ")";
    }
  }
  return (negated ? "!(" : "(") + joined + ")";
}

bool Rule::matches(const PluralOperands& operands) const {
  for (const auto& group : alternatives) {
    bool all = true;
    for (const Relation& relation : group)
      if (!relation.matches(operands)) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

std::string Rule::gettext_expression() const {
  std::string text;
  for (const auto& group : alternatives) {
    if (!text.empty()) text += " || ";
    std::string joined;
    for (const Relation& relation : group) {
      if (!joined.empty()) joined += " && ";
      joined += relation.gettext_expression();
    }
    text += "(" + joined + ")";
  }
  return "(" + text + ")";
}

Relation parse_relation(std::string_view text) {
  RelationReader reader(text::strip_interpreter_space(text));
  Relation relation;
  char letter = reader.take_char();
  if (std::string_view("nivwftce").find(letter) == std::string_view::npos || letter == '\0')
    unsupported(text);
  relation.operand = letter;
  reader.skip_space();
  if (reader.take("%")) {
    reader.skip_space();
    std::string_view digits = reader.take_digits();
    std::optional<uint64_t> modulus = read_bound(digits);
    // A zero modulus would divide by zero in WholeNumber::remainder.
    if (!modulus || *modulus == 0 || *modulus > kMaxModulus) unsupported(text);
    relation.modulus = modulus;
    reader.skip_space();
  }
  if (reader.take("!=")) {
    relation.negated = true;
  } else if (!reader.take("=")) {
    unsupported(text);
  }
  reader.skip_space();
  std::string_view list = reader.rest();
  // A line feed anywhere in the list is refused, even next to a comma where trimming could have
  // removed it.
  if (list.empty() || list.find('\n') != std::string_view::npos) unsupported(text);
  for (std::string_view item : split(list, ",")) {
    item = text::strip_interpreter_space(item);
    size_t dots = item.find("..");
    // "2..4" gives 2 and 4, and a single "5" becomes the range 5..5. An empty item, as in "1,,2",
    // fails in read_bound.
    std::optional<uint64_t> start = read_bound(item.substr(0, dots));
    std::optional<uint64_t> end =
        dots == std::string_view::npos ? start : read_bound(item.substr(dots + 2));
    // Bounds are whole numbers: a range holds whole numbers only.
    if (!start || !end) unsupported(text);
    relation.ranges.push_back(Range{*start, *end});
  }
  return relation;
}

Rule parse_rule(std::string_view text) {
  Rule rule;
  // Splitting at " or " first makes "and" bind tighter: "a or b and c" becomes the groups {a} and
  // {b, c}.
  for (std::string_view alternative : split(text, " or ")) {
    std::vector<Relation> group;
    for (std::string_view relation : split(alternative, " and "))
      group.push_back(parse_relation(relation));
    rule.alternatives.push_back(std::move(group));
  }
  return rule;
}

}  // namespace pavix::messages
