#include "db/match_text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "placeholder/options.hpp"

namespace pavix::db {
namespace {

// The white space of str.split() without U+001F, which marks placeholders in a canonical
// text and must survive normalisation.
bool is_collapsed_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x20 || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

void append_utf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string normalize_canonical_text(std::string_view text) {
  icu::UnicodeString folded = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Full folding (status C and F): the sharp s becomes "ss". Folding is context free, so
  // folding the whole text equals folding the pieces between the markers.
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  const char16_t* units = folded.getBuffer();
  const int32_t length = folded.length();
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units, i, length, c);
    if (is_collapsed_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    append_utf8(out, c);
  }
  return out;
}

placeholder::CanonicalText canonical_match_text(std::string_view source) {
  static const placeholder::PlaceholderOptions defaults{};
  placeholder::CanonicalText canonical =
      placeholder::canonicalize_text_placeholders(source, defaults);
  canonical.text = normalize_canonical_text(canonical.text);
  return canonical;
}

}  // namespace pavix::db
