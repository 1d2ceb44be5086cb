/*
 * Turns the varying spellings of locale codes, property names and translation states into fixed
 * forms that can be compared as plain text. Case changes go through small byte-wise helpers that
 * touch ASCII letters only, so UTF-8 sequences pass through intact and the C locale has no
 * influence. Property statuses are matched here against literals, while XLIFF states are handed to
 * the xliff unit functions. Nothing keeps state between calls, so the functions can be called in
 * any order.
 */
#include "tmx_xliff/vocabulary.hpp"

#include <vector>

#include "xliff/unit_parse.hpp"

namespace pavix::tmx_xliff {
namespace {

bool is_ascii_letter(char c) {
  // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61).
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool all_letters(std::string_view text) {
  // Empty text passes, so callers check the size first.
  for (const char c : text) {
    if (!is_ascii_letter(c)) return false;
  }
  return true;
}

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

std::string normalize_locale_code(std::string_view locale) {
  std::string out;
  out.reserve(locale.size());
  std::size_t start = 0;
  bool first = true;
  // The bound is inclusive so that a trailing separator still yields its empty last subtag: "en_"
  // gives "en-".
  while (start <= locale.size()) {
    std::size_t end = start;
    while (end < locale.size() && locale[end] != '-' && locale[end] != '_') ++end;
    std::string subtag(locale.substr(start, end - start));
    if (first) {
      for (char& c : subtag) c = lower(c);
    } else if (subtag.size() == 2 && all_letters(subtag)) {
      for (char& c : subtag) c = upper(c);
    } else if (subtag.size() == 4 && all_letters(subtag)) {
      subtag[0] = upper(subtag[0]);
      for (std::size_t i = 1; i < 4; ++i) subtag[i] = lower(subtag[i]);
    }
    // Testing `first` rather than an empty `out` keeps a leading separator: "_us" gives "-US".
    if (!first) out.push_back('-');
    out += subtag;
    first = false;
    if (end == locale.size()) break;
    start = end + 1;
  }
  return out;
}

bool locale_equals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '_' ? '-' : lower(a[i]);
    const char y = b[i] == '_' ? '-' : lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

std::string locale_base_language(std::string_view locale) {
  const std::size_t end = locale.find_first_of("-_");
  // Without a separator `end` is npos, and substr takes the whole text.
  return ascii_lower(locale.substr(0, end));
}

std::string normalize_property_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = (c == ' ' || c == '-') ? '_' : lower(c);
  return out;
}

bool is_status_property_type(std::string_view type) {
  if (type == "status" || type == "x-status") return true;
  // Nine is "x-" plus "-status", so prefix and suffix cannot share a hyphen.
  return type.size() >= 9 && type.substr(0, 2) == "x-" && type.substr(type.size() - 7) == "-status";
}

std::string_view property_status_value(std::string_view text) {
  // The results are views of literals, never of this local copy, so they outlive the call.
  const std::string value = ascii_lower(text);
  if (value == "new") return "new";
  if (value == "draft" || value == "unapproved" || value == "notapproved" ||
      value == "not-approved") {
    return "draft";
  }
  if (value == "final" || value == "approved" || value == "signed-off") return "approved";
  if (value == "review" || value == "reviewed") return "reviewed";
  if (value == "complete" || value == "translated") return "translated";
  if (value == "rejected") return "rejected";
  return "unknown";
}

std::string_view xliff12_state_status(std::string_view state, bool approved) {
  return xliff::status_word(xliff::xliff12_status(state, true, approved));
}

std::string_view xliff2_state_status(std::string_view state) {
  // A segment without a state stays "unknown" here; the full unit parser reads it as
  // "initial".
  if (state.empty()) return "unknown";
  return xliff::status_word(xliff::xliff2_status(state));
}

}  // namespace pavix::tmx_xliff
