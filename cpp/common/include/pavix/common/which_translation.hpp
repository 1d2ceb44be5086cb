// Which translation of a unit is written: one rule for every writer, regeneration and
// exporter. A unit keeps a translation in two places: its legacy `target` and its `targets`
// entry per locale.
//
// For a locale L being written: the unit's `targets[L]`, else its legacy `target` when the
// document's target locale is L or the document has none (locales compared as
// pavix/text/same_locale.hpp compares them: "fr_fr" is "fr-FR"). With no locale to write: the
// legacy `target` when set, else the only `targets` entry. When both places hold different
// texts for L, the one a caller set since the read wins; when nothing tells which (both or
// neither were set), the unit is refused rather than one of them dropped in silence.
//
// Writers reach the rule through pavix/py/selected_target.hpp (from interpreter records) or
// unit/settled_translations.hpp (from a UnitRecord, whose EditMarks carry what the records
// knew). What a caller set is one byte of each record (pavix/py/record.hpp,
// Places::set_by_caller): a class call from Python code and an assignment set its field's bit;
// a native build and a binding's class call (py::call_by_keywords) leave it clear, so a
// reader's units count as read. A spool that keeps no such bit (the streamed target split's
// source) settles each unit's two translations before writing it.
#pragma once

#include <string>
#include <string_view>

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
// with no locale the unit's only entry (absent when it has none or several). `same_text`:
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

// The refusal of a unit whose two translations for `locale` differ.
[[noreturn]] inline void refuse_two_translations(std::string_view unit_id,
                                                 std::string_view locale) {
  const std::string quoted = text::display_quoted(locale);
  throw_error(ErrorCode::translations_disagree, text::display_quoted(unit_id), quoted, quoted);
}

}  // namespace pavix::translation
