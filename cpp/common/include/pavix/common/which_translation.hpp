// Which translation of a unit is written: one rule for every writer, regeneration and
// exporter. A unit keeps a translation in two places: its legacy `target` and its `targets`
// entry per locale.
//
// For a locale L being written: the unit's `targets[L]`, else its legacy `target` when the
// document's target locale is L or the document has none (locales compared as
// pavix/text/same_locale.hpp compares them: "fr_fr" is "fr-FR"). When L is the document's own
// target locale and the unit has neither, the one entry of L's language at another level of
// detail ("sl-SI" in a document in "sl") is that translation; a unit holding several such
// entries is refused by writers, since nothing says which one is L's. With no locale to
// write: the legacy `target` when set, else the only `targets` entry, or the only one holding
// a text; a writer refuses a unit holding texts for several locales, since nothing says which
// one to write (a writer that can write one output per locale finds the units' locales
// first). When both places hold different texts for L, the one a caller set since the read
// wins; when nothing tells which (both or neither were set), the unit is refused rather than
// one of them dropped in silence.
//
// Writers reach the rule through pavix/py/selected_target.hpp (from interpreter records) or
// unit/settled_translations.hpp (from a UnitRecord, whose EditMarks carry what the records
// knew). What a caller set is one byte of each record (pavix/py/record.hpp,
// Places::set_by_caller): a class call from Python code and an assignment set its field's bit;
// a native build and a binding's class call (py::call_by_keywords) leave it clear, so a
// reader's units count as read. A spool that keeps no such bit (the streamed target split's
// source) settles each unit's two translations before writing it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::translation {

// One of the two places, as seen for the locale being written.
struct Candidate {
  bool present = false;   // the unit has this place (the legacy field always; an entry if any)
  bool has_text = false;  // and it holds a text (None is no text)
  bool edited = false;    // a caller set it since the unit was read
};

enum class Chosen {
  kNone,      // no translation
  kLegacy,    // the legacy `target`
  kEntry,     // the `targets` entry (its text may be None)
  kConflict,  // two different texts and nothing tells which one: refuse the unit
};

// `locale_written`: a locale is written (else the no-locale rule). `legacy_applies`: the
// document's target locale is that locale, or it has none. `entry`: `targets[locale]`, or
// with no locale the one entry_without_locale finds (absent when none). `same_text`:
// both places hold the same text.
constexpr Chosen which_translation(bool locale_written, bool legacy_applies, Candidate legacy,
                                   Candidate entry, bool same_text) {
  if (!locale_written) {
    if (legacy.has_text) return Chosen::kLegacy;
    return entry.present ? Chosen::kEntry : Chosen::kNone;
  }
  if (!legacy_applies || !legacy.has_text) return entry.present ? Chosen::kEntry : Chosen::kNone;
  if (!entry.present) return Chosen::kLegacy;
  // An entry without text for the locale stands, unless the legacy text is the edit.
  if (!entry.has_text) return legacy.edited && !entry.edited ? Chosen::kLegacy : Chosen::kEntry;
  if (same_text) return Chosen::kEntry;
  if (legacy.edited != entry.edited) return legacy.edited ? Chosen::kLegacy : Chosen::kEntry;
  return Chosen::kConflict;
}

// Whether the legacy target speaks for `locale` in a document whose target locale is
// `document_locale` (empty: none).
inline bool legacy_applies(std::string_view document_locale, std::string_view locale) {
  return document_locale.empty() || text::same_locale(document_locale, locale);
}

// No entry of a unit speaks for the locale.
inline constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// The entry of a unit that speaks for a locale, and the entries that might (kept only when
// there are several, which the writers refuse).
struct EntryFound {
  std::size_t index = kNoEntry;
  std::vector<std::size_t> candidates;
  bool ambiguous() const { return candidates.size() > 1; }
};

// The entry of a unit's `count` entries (entry i is of locale `locale_at(i)`, which holds
// text when `has_text(i)`) that speaks for `locale`, in a document whose target locale is
// `document_locale` (empty: none): the entry spelled as asked, else the first of that locale
// spelled another way, else, for the document's own locale only, the one entry of its
// language at another level of detail. Several of those: no index, and their indexes in
// `candidates`.
template <class LocaleAt>
EntryFound entry_for_locale(std::size_t count, LocaleAt locale_at, std::string_view locale,
                            std::string_view document_locale) {
  EntryFound found;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view each = locale_at(i);
    if (each == locale) {
      found.index = i;
      return found;
    }
    if (found.index == kNoEntry && text::same_locale(each, locale)) found.index = i;
  }
  if (found.index != kNoEntry || !text::same_locale(document_locale, locale)) return found;
  for (std::size_t i = 0; i < count; ++i) {
    if (text::same_language_other_detail(locale_at(i), locale)) found.candidates.push_back(i);
  }
  if (found.candidates.size() == 1) found.index = found.candidates.front();
  return found;
}

// With no locale written: the only entry, else the only one holding a text. Several holding
// a text: no index, and their indexes in `candidates`.
template <class HasText>
EntryFound entry_without_locale(std::size_t count, HasText has_text) {
  EntryFound found;
  if (count == 1) {
    found.index = 0;
    return found;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (has_text(i)) found.candidates.push_back(i);
  }
  if (found.candidates.size() == 1) found.index = found.candidates.front();
  return found;
}

// The locales of `candidates`, quoted and joined for a message.
template <class LocaleAt>
std::string listed_locales(const std::vector<std::size_t>& candidates, LocaleAt locale_at) {
  std::string listed;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) listed += i + 1 == candidates.size() ? " and " : ", ";
    listed += text::display_quoted(locale_at(candidates[i]));
  }
  return listed;
}

// A writer's refusal of a unit whose entries leave unsaid which one is the translation of
// `locale` (none: no locale was given).
template <class LocaleAt>
[[noreturn]] void refuse_unplaced(std::string_view unit_id, const std::string_view* locale,
                                  const EntryFound& found, LocaleAt locale_at) {
  const std::string listed = listed_locales(found.candidates, locale_at);
  if (locale) {
    throw_error(ErrorCode::translation_detail_ambiguous, text::display_quoted(unit_id),
                text::display_quoted(*locale), listed);
  }
  throw_error(ErrorCode::translation_locale_unsaid, text::display_quoted(unit_id), listed);
}

// The refusal of a unit whose two translations for `locale` differ.
[[noreturn]] inline void refuse_two_translations(std::string_view unit_id,
                                                 std::string_view locale) {
  const std::string quoted = text::display_quoted(locale);
  throw_error(ErrorCode::translations_disagree, text::display_quoted(unit_id), quoted, quoted);
}

}  // namespace pavix::translation
