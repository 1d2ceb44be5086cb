// The placeholder step of every writer: a unit's projected tokens are resolved into the
// placeholders they stand for, or kept as literal text, before the unit is written.
//
// Unlike the strict record operations of unit_operations.hpp, a text whose parts no longer
// reproduce it is not a broken unit here: it is a text edited after the import (a new
// translation, or a text rendered as markup by the import), and the text as it now stands
// wins. Its tokens are mapped back to the codes of its own tag map or, for a target, to its
// own or its source's (a target's tokens are numbered by its source's) as target resolution
// chooses (target_resolution.hpp); codes the text has no token for cannot be placed and are
// dropped with its stale parts. A text whose parts still reproduce it (a translation nobody
// set since the read) is restored from its own codes alone, byte for byte.
#pragma once

#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// What an edited text's codes that it holds no token for become, as it is resolved. A writer
// drops them; a file that keeps a document as it is held (the JSON dump, the interchange file)
// keeps them, beside the parts that spell the text as it now stands, without the attributes a
// projection wrote on them. A runtime placeholder's code is its text, which the edit took out:
// it goes always. A text made literal keeps no code, edited or not: its tokens are text.
enum class UnplacedCodes { dropped, kept };

// Resolves (`resolve`) or literalises every text of `unit`. Throws PlaceholderError whose
// message names the unit (`unit_id`) and the field ("source", "target" or "target <locale>")
// whose text cannot be resolved, followed by the engine's own message.
unit::UnitRecord prepare_export_record(unit::UnitRecord unit, bool resolve,
                                       std::string_view unit_id);

// The same on `unit` itself, which a failure leaves in an unspecified state.
void prepare_export_record_in_place(unit::UnitRecord& unit, bool resolve, std::string_view unit_id,
                                    UnplacedCodes unplaced = UnplacedCodes::dropped);

}  // namespace pavix::placeholder
