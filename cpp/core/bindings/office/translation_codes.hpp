// Where a translation places its paragraph's inline codes, named by the codes of the unit's
// source. A translation's parts name the codes of its own tag map when it has one (a unit read
// back from XLIFF or TMX numbers its target's codes in the target's order); each is paired
// with the source's code it is, by what it is (opening, closing or standalone, and its code
// text: a field's instruction, where a link leads), so that a reordered field or link still
// names the paragraph's own.
#pragma once

#include <nanobind/nanobind.h>

#include <string_view>
#include <vector>

#include "office/translation_spool.hpp"

namespace pavix::office::binding {

// Each code part of `parts` at the byte offset of the text parts before it, named as the
// source code of `source_map` it stands for; `own_map` (None or empty: the parts name the
// source's codes) is the tag map the parts name. Parts that do not spell `text` place
// nothing, like a plain translation; a part holding a lone surrogate spells no text UTF-8 can
// hold. A code of its own that is no code of the source keeps its own id, which the rewriter
// refuses.
std::vector<CodePlace> code_places(nanobind::handle parts, nanobind::handle own_map,
                                   nanobind::handle source_map, std::string_view text);

}  // namespace pavix::office::binding
