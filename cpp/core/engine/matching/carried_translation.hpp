// A stored translation carried over to a query: the candidate's translation with its
// placeholders rewritten to name the query's arguments (the placeholder engine's reform), or
// nothing when the two do not fit. Shared by the document matcher and the translation memory.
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
#include <string>
#include <string_view>
#include <utility>

#include "placeholder/options.hpp"
#include "unit/unit_record.hpp"

namespace pavix::matching {

// (translation, changed): the target reformed for `query` and reform's `changed` flag;
// (nullopt, false) when the engine refuses the reform. Other errors propagate.
using CarriedTranslation = std::pair<std::optional<std::string>, bool>;

// Reform of `target` (written for `source`) for `query`, read with `options`.
CarriedTranslation reformed_translation(std::string_view source, std::string_view target,
                                        std::string_view query,
                                        const placeholder::PlaceholderOptions& options);

// The candidate's translation for `query`. `codes` are the candidate's source and target
// codes as stored beside its texts (null: none). Codes that do not resolve the candidate's
// tokens are a refusal: the translation cannot be carried over.
CarriedTranslation carried_translation(std::string_view source, std::string_view target,
                                       const unit::TagsRecord* codes, std::string_view query);

}  // namespace pavix::matching
