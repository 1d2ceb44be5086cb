/*
 * Enforces the size bounds of entries and header metadata, and reads the plural index of a unit
 * from an explicit text or from its id. The checks return nothing and throw once a bound is
 * passed; a value exactly at the bound is accepted. Both index readers strip leading zeros and
 * share gettext_index_value for the range, but they differ on malformed text: the explicit reader
 * throws, while the id reader takes the id as having no suffix.
 */
#include "po_output/entry_limits.hpp"

#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/ascii.hpp"
#include "pavix/text/quoted_form.hpp"

namespace pavix::po_output {
namespace {

bool is_ascii_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal digits without leading zeros ("0" for none but zeros).
std::string without_leading_zeros(std::string_view digits) {
  // "007" gives "7"; "000" and an empty text both give "0".
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// The value of decimal digits, or none past the gettext range.
std::optional<std::uint32_t> gettext_index_value(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the value is within the 32-bit range before each multiplication
    // and the 64-bit sum cannot overflow, however many digits come.
    if (value > kMaxGettextIndex) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void check_po_field_size(std::string_view value, std::string_view field_name) {
  if (value.size() > kMaxPoEntryBytes)
    throw_error(ErrorCode::po_rendering_limit, field_name, kMaxPoEntryBytes);
}

void check_po_repeated_count(std::size_t count, std::string_view what) {
  if (count > kMaxRepeatedFields)
    throw_error(ErrorCode::po_entry_count_limit, "", kMaxRepeatedFields, what);
}

void check_po_entry_limits(const PoEntry& entry) {
  // Only flags and references are counted here; comments and previous lines are bounded by their
  // bytes in the total below.
  check_po_repeated_count(entry.flags.size(), "flag");
  check_po_repeated_count(entry.references.size(), "reference");
  std::uint64_t total = entry.msgid.size() + entry.msgid_plural.size() + entry.msgstr.size();
  if (entry.msgctxt) total += entry.msgctxt->size();
  for (const auto& [index, text] : entry.plural_forms) total += text.size();
  // Unresolved forms are bounded one by one as they come and together as they are resolved
  // (a later form for an index replaces an earlier one, so their sum is no entry's size).
  for (const auto* list :
       {&entry.translator_comments, &entry.extracted_comments, &entry.flags, &entry.previous}) {
    for (const std::string& text : *list) total += text.size();
  }
  for (const PoReference& reference : entry.references)
    total += reference.path.size() + reference.line.size();
  if (total > kMaxPoEntryBytes)
    throw_error(ErrorCode::po_rendering_limit, "entry", kMaxPoEntryBytes);
}

void check_po_metadata_limits(const std::vector<TextPair>& fields) {
  if (fields.size() > kMaxMetadataFields)
    throw_error(ErrorCode::po_metadata_fields_limit, kMaxMetadataFields);
  std::uint64_t total = 0;
  for (const auto& [key, value] : fields) {
    total += key.size() + value.size();
    // Tested pair by pair, so the sum stops at the first pair that passes the bound.
    if (total > kMaxMetadataBytes)
      throw_error(ErrorCode::po_metadata_bytes_limit, kMaxMetadataBytes);
  }
}

// Blanks are trimmed, then one sign is taken, then digits with single underscores: " +1_000 "
// gives 1000. "1__0" and "_1" are invalid, "-0" is 0, and "-5" is a number but out of range.
std::uint32_t parse_explicit_gettext_index(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty() && is_ascii_blank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && is_ascii_blank(rest.back())) rest.remove_suffix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::string digits;
  // Requiring a digit at both ends also means an underscore is never the last character, so the
  // look at rest[i + 1] below stays inside the text.
  bool valid =
      !rest.empty() && text::is_ascii_digit(rest.front()) && text::is_ascii_digit(rest.back());
  for (std::size_t i = 0; valid && i < rest.size(); ++i) {
    if (text::is_ascii_digit(rest[i])) {
      digits.push_back(rest[i]);
    } else {
      valid = rest[i] == '_' && text::is_ascii_digit(rest[i + 1]);
    }
  }
  if (!valid) throw_error(ErrorCode::gettext_plural_index_invalid, text::quoted_form(text));
  const std::string number = without_leading_zeros(digits);
  const std::optional<std::uint32_t> value = gettext_index_value(number);
  if (!value || (negative && *value != 0)) {
    // The message shows the number without leading zeros or underscores, its minus sign kept
    // unless it is zero: "-0_5" is reported as -5.
    throw_error(ErrorCode::gettext_plural_index_range, kMaxGettextIndex,
                (negative && number != "0" ? "-" : "") + number);
  }
  return *value;
}

// Only the last bracket pair counts: "a[1][2]" gives base "a[1]" and index 2. The base is a view
// into `unit_id` and lasts no longer than that text.
std::optional<PluralSuffix> plural_id_suffix(std::string_view unit_id) {
  if (!unit_id.ends_with(']') || unit_id.find('\n') != std::string_view::npos) return std::nullopt;
  const std::size_t open = unit_id.rfind('[');
  // At least one digit must fit between the brackets: in "a[]" the bracket opens at 1 and 1 + 2
  // reaches the size of 3, so there is no suffix.
  if (open == std::string_view::npos || open + 2 >= unit_id.size()) return std::nullopt;
  const std::string_view digits = unit_id.substr(open + 1, unit_id.size() - open - 2);
  for (const char c : digits) {
    if (!text::is_ascii_digit(c)) return std::nullopt;
  }
  const std::string number = without_leading_zeros(digits);
  const std::optional<std::uint32_t> value = gettext_index_value(number);
  // All digits but too large is an error, not a missing suffix, so such a unit is not quietly
  // taken for an ungrouped one.
  if (!value) throw_error(ErrorCode::gettext_plural_index_too_large, kMaxGettextIndex, number);
  return PluralSuffix{unit_id.substr(0, open), *value};
}

}  // namespace pavix::po_output
