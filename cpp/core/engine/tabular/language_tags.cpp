#include "tabular/language_tags.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/lang_codes_table.hpp"
#include "pavix/text/interpreter_space.hpp"

namespace pavix::tabular {
namespace {

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Member names of the language enumeration, aliases included, without the trailing "_" of
// reserved words, lower-cased.
const std::unordered_set<std::string>& language_codes() {
  static const std::unordered_set<std::string> codes = [] {
    std::unordered_set<std::string> set;
    for (const auto& definition : data::language_definitions()) {
      std::string code = definition.name;
      while (!code.empty() && code.back() == '_') code.pop_back();
      for (char& c : code) c = lower(c);
      set.insert(std::move(code));
    }
    return set;
  }();
  return codes;
}

// Splits a text of the tag shape into its subtags; false when the shape does not match.
bool split_tag(std::string_view text, std::vector<std::string_view>& subtags) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '-' && text[i] != '_') continue;
    subtags.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  std::string_view first = subtags.front();
  if (first.size() < 2 || first.size() > 3 || !std::all_of(first.begin(), first.end(), is_letter))
    return false;
  for (size_t i = 1; i < subtags.size(); ++i) {
    std::string_view part = subtags[i];
    if (part.size() < 2 || part.size() > 8) return false;
    if (!std::all_of(part.begin(), part.end(), [](char c) { return is_letter(c) || is_digit(c); }))
      return false;
  }
  return true;
}

}  // namespace

std::string normalize_language_header(std::string_view value) {
  std::string_view text = text::strip_interpreter_space(value);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  while (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> subtags;
  if (!split_tag(text, subtags)) return {};
  std::string result;
  for (char c : subtags.front()) result.push_back(lower(c));
  if (!language_codes().contains(result)) return {};
  for (size_t i = 1; i < subtags.size(); ++i) {
    std::string_view part = subtags[i];
    result.push_back('-');
    bool letters = std::all_of(part.begin(), part.end(), is_letter);
    bool digits = std::all_of(part.begin(), part.end(), is_digit);
    if (part.size() == 4 && letters) {
      result.push_back(upper(part[0]));
      for (size_t j = 1; j < part.size(); ++j) result.push_back(lower(part[j]));
    } else if ((part.size() == 2 && letters) || (part.size() == 3 && digits)) {
      for (char c : part) result.push_back(upper(c));
    } else {
      for (char c : part) result.push_back(lower(c));
    }
  }
  return result;
}

}  // namespace pavix::tabular
