// The plural category of one msgstr[n] form, from a fixed table of languages: gettext
// indexes carry no category of their own, and the common languages order their forms
// the same way in practically every catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "unit/status.hpp"

namespace pavix::po {

using unit::NativePluralCategory;

// The category of form `index` for a catalogue in `locale` whose header gives `nplurals`
// (none when unknown). The language is the locale before its first "_" or "-", ASCII
// lower-cased; only two-letter languages of the table have categories. When nplurals is
// known and differs from the table's count, form 0 gets the first category and the other
// forms none (the catalogue orders its forms its own way); otherwise form n gets the
// table's n-th category, none past the table.
std::optional<NativePluralCategory> po_plural_category(std::string_view locale,
                                                       std::optional<std::uint32_t> nplurals,
                                                       std::uint32_t index);

}  // namespace pavix::po
