/*
 * Brings language codes to one spelling, so that locales can be compared as plain text. Dashes are
 * unified first, then the text before the first dash becomes the language and the remaining
 * subtags are recased one by one.
 */
#include "tmx/locale.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/unicode_case.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::tmx {

std::pair<std::string, std::string> parse_locale(std::string_view code) {
  if (code.empty()) throw_error(ErrorCode::language_string_empty);
  std::string dashed(code);
  for (char& c : dashed) {
    if (c == '_') c = '-';
  }
  const std::string_view whole(dashed);
  const std::size_t first_dash = whole.find('-');
  std::string language = text::lower_text(whole.substr(0, first_dash));
  std::string locale = language;
  std::size_t start = first_dash;
  // Here start sits on the dash before the current subtag: "ZH_hant_tw" grows from "zh" to
  // "zh-Hant" to "zh-Hant-TW". An empty subtag is kept, so "en--us" gives "en--US".
  while (start != std::string_view::npos) {
    const std::size_t next = whole.find('-', start + 1);
    const std::string_view subtag = whole.substr(
        start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
    locale += '-';
    locale += canonical_subtag(subtag);
    start = next;
  }
  return {std::move(language), std::move(locale)};
}

std::string canonical_subtag(std::string_view subtag) {
  // Length is in code points, not bytes, so non-ASCII letters count once each.
  const std::size_t length = text::code_point_count(subtag);
  if ((length == 2 || length == 4) && text::is_all_letters(subtag)) {
    return length == 2 ? text::upper_text(subtag) : text::title_first_lower_rest(subtag);
  }
  return std::string(subtag);
}

std::string base_language(std::string_view code) {
  const std::size_t end = code.find_first_of("-_");
  return text::lower_text(code.substr(0, end));
}

}  // namespace pavix::tmx
