/*
 * Builds output file names from a prefix, a locale code and a suffix, or returns the reason for a
 * refusal. Each offer runs from the cheap tests to the costly ones: item count, length, repeat,
 * portability of the locale, size of the built name, collision with earlier names. The planner
 * keeps its counter and two sets between offers, so the order of the locales matters. Refusals are
 * returned, while failures of ICU itself are thrown.
 */
#include "io/locale_filenames.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <string_view>

#include "io/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::io {
namespace {

// Both slashes are in the set, so a locale cannot add a directory level to the name.
constexpr std::u32string_view kForbidden = U"<>:\"/\\|?*";

// Device names Windows reserves, folded; a stem before the first dot counts.
constexpr std::array<std::u32string_view, 31> kReservedStems = {
    U"aux",     U"clock$", U"com1", U"com2", U"com3", U"com4", U"com5", U"com6",
    U"com7",    U"com8",   U"com9", U"com¹", U"com²", U"com³", U"con",  U"conin$",
    U"conout$", U"lpt1",   U"lpt2", U"lpt3", U"lpt4", U"lpt5", U"lpt6", U"lpt7",
    U"lpt8",    U"lpt9",   U"lpt¹", U"lpt²", U"lpt³", U"nul",  U"prn"};

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

bool has_surrogate(const std::u32string& text) {
  for (char32_t c : text)
    if (is_surrogate(c)) return true;
  return false;
}

// ICU puts U+FFFD in place of a lone surrogate, so has_surrogate must be asked before this
// conversion; afterwards the surrogate can no longer be seen.
icu::UnicodeString to_icu(const std::u32string& text) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                       static_cast<int32_t>(text.size()));
}

std::u32string from_icu(const icu::UnicodeString& text) {
  std::u32string out;
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // A character above U+FFFF takes two UTF-16 units, which char32At has already joined, so the
    // index must step over both.
    i += U16_LENGTH(c);
  }
  return out;
}

const icu::Normalizer2& normalizer(bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = composed ? icu::Normalizer2::getNFCInstance(status)
                                       : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || !n) throw_error(ErrorCode::unicode_normalisation_unavailable);
  return *n;
}

icu::UnicodeString normalized(const icu::UnicodeString& text, bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = normalizer(composed).normalize(text, status);
  if (U_FAILURE(status)) throw_error(ErrorCode::unicode_normalisation_failed);
  return out;
}

size_t utf8_length(const icu::UnicodeString& text) {
  size_t bytes = 0;
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    i += U16_LENGTH(c);
  }
  return bytes;
}

// Control, format, surrogate, private use, unassigned, and the three separator kinds.
bool is_other_or_separator(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

const char* locale_name_reason_code(LocaleNameReason reason) {
  switch (reason) {
    case LocaleNameReason::unsafe:
      return "unsafe";
    case LocaleNameReason::reserved:
      return "reserved";
    case LocaleNameReason::too_long:
      return "too_long";
    case LocaleNameReason::collision:
      return "collision";
    case LocaleNameReason::too_many:
      return "too_many";
  }
  // Reached only by a value outside the enum. A new reason needs its own case above, or it would
  // be reported as unsafe.
  return "unsafe";
}

PortableLocale portable_locale(const std::u32string& locale) {
  if (locale.empty() || has_surrogate(locale)) return {{}, LocaleNameReason::unsafe};
  // The tests below and the caller see the NFC form, so é given as one code point and as e plus
  // U+0301 yield the same text.
  std::u32string n = from_icu(normalized(to_icu(locale), true));
  if (n.empty() || n == U"." || n == U".." || n.front() == U'.' || n.back() == U'.' ||
      n.back() == U' ')
    return {{}, LocaleNameReason::unsafe};
  for (char32_t c : n) {
    if (kForbidden.find(c) != std::u32string_view::npos || is_other_or_separator(c))
      return {{}, LocaleNameReason::unsafe};
  }
  // Without a dot, find gives npos and the whole text is the stem. CON.x has the stem CON, which
  // folds to con and is refused as reserved.
  icu::UnicodeString stem = to_icu(n.substr(0, n.find(U'.')));
  std::u32string folded = from_icu(stem.foldCase(U_FOLD_CASE_DEFAULT));
  for (std::u32string_view reserved : kReservedStems)
    if (folded == reserved) return {{}, LocaleNameReason::reserved};
  return {n, std::nullopt};
}

std::optional<LocaleNameReason> filename_size_problem(const std::u32string& filename) {
  if (has_surrogate(filename)) return LocaleNameReason::unsafe;
  icu::UnicodeString text = to_icu(filename);
  // The longer of the two forms counts: a name of 100 é is 200 bytes as built but 300 in NFD,
  // which is over the limit of 255.
  size_t bytes = std::max(utf8_length(text), utf8_length(normalized(text, false)));
  size_t units = static_cast<size_t>(text.length());
  if (bytes > kMaxPortableFilenameBytes || units > kMaxPortableFilenameUtf16Units)
    return LocaleNameReason::too_long;
  return std::nullopt;
}

std::u32string collision_key(const std::u32string& filename) {
  icu::UnicodeString folded = to_icu(filename);
  // Full folding can lengthen the text (ß becomes ss) and can leave it outside NFC, so normalising
  // has to come after it.
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  return from_icu(normalized(folded, true));
}

LocaleNamePlanner::LocaleNamePlanner(std::u32string prefix, std::u32string suffix)
    : prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}

std::optional<LocaleNameFailure> LocaleNamePlanner::check_affixes() const {
  if (prefix_.size() + suffix_.size() > kMaxPortableFilenameUtf16Units)
    return LocaleNameFailure{LocaleNameReason::too_long, false, prefix_ + suffix_};
  return std::nullopt;
}

LocaleNameStep LocaleNamePlanner::offer(const std::u32string& locale) {
  auto fail = [](LocaleNameReason reason, bool names_locale,
                 std::optional<std::u32string> filename = std::nullopt) {
    LocaleNameStep step;
    step.kind = LocaleNameStep::failed;
    step.failure = LocaleNameFailure{reason, names_locale, std::move(filename)};
    return step;
  };
  // Repeats count too, so the 257th offer fails whatever it holds.
  if (++items_read_ > kMaxLocaleOutputs) return fail(LocaleNameReason::too_many, false);
  // Comes before the set and ICU see the locale, so an overlong one is neither stored nor
  // normalised.
  if (locale.size() + prefix_.size() + suffix_.size() > kMaxPortableFilenameUtf16Units)
    return fail(LocaleNameReason::too_long, true);
  if (!seen_locales_.insert(locale).second) return {LocaleNameStep::repeated, {}, {}};
  PortableLocale portable = portable_locale(locale);
  if (portable.refused) return fail(*portable.refused, true);
  std::u32string name = prefix_ + portable.text + suffix_;
  if (auto problem = filename_size_problem(name)) return fail(*problem, true, name);
  // The codes de-DE and de-de pass the repeat test as different locales but share one key here, so
  // the second is refused.
  if (!seen_keys_.insert(collision_key(name)).second)
    return fail(LocaleNameReason::collision, true, name);
  return {LocaleNameStep::named, std::move(name), {}};
}

}  // namespace pavix::io
