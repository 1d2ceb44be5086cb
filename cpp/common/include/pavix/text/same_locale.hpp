// The one comparison of locales. A language tag is case-insensitive and files write its
// separator either way ("fr-FR", "fr_fr", "FR-fr"), so two spellings are one locale when they
// are equal with ASCII letters folded to lower case and "_" read as "-". Every writer and
// regeneration compares locales this way; each writes a locale back as the file or the caller
// spelled it.
#pragma once

#include <algorithm>
#include <string_view>

namespace pavix::text {

constexpr char locale_folded(char c) {
  if (c == '_') return '-';
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool same_locale(std::string_view left, std::string_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](char a, char b) { return locale_folded(a) == locale_folded(b); });
}

// Whether two locales are one language spelt at different levels of detail: one is the other
// with subtags left off ("sl" and "sl-SI", "zh-Hant" and "zh-Hant-TW"), compared as
// same_locale compares. Siblings ("pt-BR", "pt-PT") and one locale spelt twice are not.
constexpr bool same_language_other_detail(std::string_view left, std::string_view right) {
  if (left.size() == right.size()) return false;
  const std::string_view shorter = left.size() < right.size() ? left : right;
  const std::string_view longer = left.size() < right.size() ? right : left;
  return !shorter.empty() && locale_folded(longer[shorter.size()]) == '-' &&
         same_locale(shorter, longer.substr(0, shorter.size()));
}

}  // namespace pavix::text
