// Per-locale output file names: prefix + locale + suffix, made safe for the common desktop
// file systems. A locale code comes from a document and may hold anything, so each one is
// checked (no Windows device name, no character Windows forbids, no control, format or
// separator character), each name is kept within 255 UTF-8 bytes (also in NFD) and 255
// UTF-16 code units, and no two names may be the same file on a case-insensitive or
// normalising file system.
//
// Texts are sequences of code points (char32_t) because a caller's text may hold lone
// surrogates, which the checks must see and refuse rather than lose in a conversion.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace pavix::io {

enum class LocaleNameReason { unsafe, reserved, too_long, collision, too_many };

// The reason code as the callers compare it ("unsafe", "reserved", "too_long", ...).
const char* locale_name_reason_code(LocaleNameReason reason);

// One refused request: the reason, whether the current locale is the offender, and the
// offending file name when one was built.
struct LocaleNameFailure {
  LocaleNameReason reason;
  bool names_locale = false;
  std::optional<std::u32string> filename;
};

// The outcome of offering one locale: a new name, a repeat (skipped), or a failure.
struct LocaleNameStep {
  enum Kind { named, repeated, failed } kind = named;
  std::u32string filename;
  std::optional<LocaleNameFailure> failure;
};

// Builds the names of one request; locales are offered one at a time, in the caller's
// order. Never throws for bad input: every refusal is a LocaleNameFailure.
class LocaleNamePlanner {
 public:
  LocaleNamePlanner(std::u32string prefix, std::u32string suffix);

  // The failure of prefix and suffix alone (more than 255 code points together), if any;
  // asked once before the first locale.
  std::optional<LocaleNameFailure> check_affixes() const;

  // Offers the next locale. A repeat of an earlier locale (equal code point by code point)
  // counts toward the item limit and is skipped.
  LocaleNameStep offer(const std::u32string& locale);

 private:
  std::u32string prefix_;
  std::u32string suffix_;
  size_t items_read_ = 0;
  std::set<std::u32string> seen_locales_;
  std::set<std::u32string> seen_keys_;
};

// The portable (NFC) form of one locale, or the reason it is refused ("unsafe" or
// "reserved").
struct PortableLocale {
  std::u32string text;
  std::optional<LocaleNameReason> refused;
};
PortableLocale portable_locale(const std::u32string& locale);

// "unsafe" when the name holds a lone surrogate, "too_long" when it exceeds 255 UTF-8 bytes
// as built or in NFD or 255 UTF-16 code units, none otherwise.
std::optional<LocaleNameReason> filename_size_problem(const std::u32string& filename);

// The text under which two names are the same file: full case folding, then NFC.
std::u32string collision_key(const std::u32string& filename);

}  // namespace pavix::io
