/*
 * Parses a text from its right end inwards: the gettext modifier goes first, then the codeset, and
 * what remains is split into subtags that are rebuilt in one letter case with "-" between them.
 * The helpers narrow views into the caller's text, so characters are copied only once the result
 * is built. A refusal at any step gives the empty string. The set of known codes is the only state
 * kept between calls.
 */
#include "tabular/language_tags.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/lang_codes_table.hpp"
#include "pavix/text/interpreter_space.hpp"

namespace pavix::tabular {
namespace {

// Plain ASCII ranges, so the result doesn't depend on the C locale and no byte of a multi-byte
// UTF-8 character passes.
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
  // Built on the first call; initialisation of a local static is thread-safe, so concurrent
  // callers need no lock.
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
  // Runs one step past the end so that the last subtag is pushed too. Empty text therefore yields
  // one empty subtag, which keeps front() valid, and "de--CH" yields an empty middle one, which
  // the length check refuses.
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

bool is_word_char(char c) {
  return is_letter(c) || is_digit(c);
}

// A gettext codeset ("UTF-8", "Big5", "ISO-8859-1") or modifier ("latin", "valencia").
bool is_locale_word(std::string_view part, bool dashes) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [dashes](char c) {
    return is_word_char(c) || (dashes && (c == '-' || c == '_'));
  });
}

// Splits off gettext's "@modifier" and ".codeset" (the latter only after a region, so that
// "de.CH" stays no tag); false when one is there but malformed.
bool split_gettext_parts(std::string_view& text, std::string_view& codeset,
                         std::string_view& modifier) {
  // The modifier must go before the codeset: in "sr_RS.UTF-8@latin" the codeset would otherwise be
  // "UTF-8@latin", refused for its "@".
  const std::size_t at = text.rfind('@');
  if (at != std::string_view::npos) {
    modifier = text.substr(at + 1);
    text = text.substr(0, at);
    if (!is_locale_word(modifier, false)) return false;
  }
  const std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    codeset = text.substr(dot + 1);
    text = text.substr(0, dot);
    if (!is_locale_word(codeset, true)) return false;
    if (text.find_first_of("-_") == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::string normalize_language_header(std::string_view value, LanguageCodes codes) {
  std::string_view text = text::strip_interpreter_space(value);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // White space behind a mark is not stripped again, so such a text fails in split_tag.
  while (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  std::string_view codeset;
  std::string_view modifier;
  if (!split_gettext_parts(text, codeset, modifier)) return {};
  std::vector<std::string_view> subtags;
  if (!split_tag(text, subtags)) return {};
  std::string result;
  for (char c : subtags.front()) result.push_back(lower(c));
  const bool known = language_codes().contains(result);
  // A code the table lacks passes only with kAny and only if lower-casing left it unchanged: "xx"
  // may pass, "XX" may not.
  if (!known && (codes == LanguageCodes::kKnown || result != subtags.front())) return {};
  for (size_t i = 1; i < subtags.size(); ++i) {
    std::string_view part = subtags[i];
    result.push_back('-');
    bool letters = std::all_of(part.begin(), part.end(), is_letter);
    bool digits = std::all_of(part.begin(), part.end(), is_digit);
    // "zh_hant_tw" becomes "zh-Hant-TW"; the four digits of "sl-1994" fall through to the last
    // branch.
    if (part.size() == 4 && letters) {
      result.push_back(upper(part[0]));
      for (size_t j = 1; j < part.size(); ++j) result.push_back(lower(part[j]));
    } else if ((part.size() == 2 && letters) || (part.size() == 3 && digits)) {
      for (char c : part) result.push_back(upper(c));
    } else {
      for (char c : part) result.push_back(lower(c));
    }
  }
  // Empty means absent here, since split_gettext_parts refuses a bare "." or "@".
  if (!codeset.empty()) result.append(".").append(codeset);
  if (!modifier.empty()) {
    result.push_back('@');
    for (char c : modifier) result.push_back(lower(c));
  }
  return result;
}

}  // namespace pavix::tabular
