// A stored translation carried over to a query: the candidate's translation with its
// placeholders rewritten to name the query's arguments (the placeholder engine's reform), or
// nothing when the two do not fit; whether it can be applied as it is; and whether the
// candidate's source is the query letter for letter, which ranks it first. Shared by the
// document matcher and the translation memory.
//
// A unit read with its placeholders projected holds tokens ("{PAVIX_P1}") in its texts and
// the placeholders themselves in its codes. The tokens of a translation are numbered by its
// source, so "{PAVIX_P2} … {PAVIX_P1}" stands for "%2$s … %1$s" as much as for "%s … %s";
// only the codes tell. A query written with its own placeholders therefore meets the
// candidate as its file had it: the candidate's tokens are resolved through its codes first,
// and its placeholders are read with the syntaxes its projection found. A query in token form
// meets the candidate as it is stored, token for token.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "placeholder/catalogue.hpp"
#include "placeholder/options.hpp"
#include "unit/unit_record.hpp"

namespace pavix::matching {

struct CarriedTranslation {
  // The target reformed for the query; none when the placeholder engine refuses the reform
  // or the candidate has no target.
  std::optional<std::string> text;
  bool changed = false;  // reform changed the target
  // The translation can be used for the query as it is (query_fit.hpp): it takes every
  // argument of the query, each as the query's format reads it, as msgfmt -c compares a
  // translation with its msgid.
  bool applicable = false;
  // The candidate's source, as its file has it (or in token form, for a query in that form),
  // is the query letter for letter.
  bool own_source = false;

  bool operator==(const CarriedTranslation&) const = default;
};

// The syntaxes a matcher reads a query written with its own placeholders with, beside the
// engine's defaults: those its units were read with ("%(name)s" is python-format's, which the
// defaults leave as text). A translation applies only where it fits the query under each
// reading: one that drops "%(name)s" does not apply, whatever the candidate's own syntaxes.
using QuerySyntaxes = std::span<const placeholder::PlaceholderSyntax>;

// The gettext flags of a candidate that is a catalogue's message (its "flags" extension, empty
// for none); none for a unit of another kind.
using EntryFlags = std::optional<std::string_view>;

// Reform of `target` (written for `source`) for `query`, read with `options`. Other errors of
// the engine than a refused reform propagate.
CarriedTranslation reformed_translation(std::string_view source, std::string_view target,
                                        std::string_view query,
                                        const placeholder::PlaceholderOptions& options,
                                        QuerySyntaxes query_syntaxes = {});

// The candidate's translation for `query`. `codes` are the candidate's source and target
// codes as stored beside its texts (null: none); `target` none for a candidate without one.
// Codes that do not resolve the candidate's tokens are a refusal: the translation cannot be
// carried over. `query_syntaxes` are not read for a query in token form.
//
// A catalogue's message (`flags` given) asked with its own source (own_source) hands out its
// translation as it stands (as stored for a query in token form, its placeholders resolved for
// one written with them): the query is its text, so nothing is reformed. It is applicable
// exactly where msgfmt -c takes that translation for its msgid under its own flags, as its
// catalogue is compiled: a format it does not name is no format of it, whatever the syntaxes
// the query would otherwise be read with ("%-e" of a message without c-format, "%1" of a
// qt-format message beside C ones). Any other candidate is reformed as for any query.
CarriedTranslation carried_translation(std::string_view source,
                                       std::optional<std::string_view> target,
                                       const unit::TagsRecord* codes, std::string_view query,
                                       QuerySyntaxes query_syntaxes = {},
                                       EntryFlags flags = std::nullopt);

}  // namespace pavix::matching
