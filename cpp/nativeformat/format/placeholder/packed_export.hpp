// The writers' placeholder step (export_record.hpp) for a unit whose inline codes were left
// packed where they lie (unit/packed_tags_view.hpp). Most units of an import carry nothing
// but runtime placeholders: their texts are written straight from the packed bytes (each
// token replaced by its placeholder's original text, or kept as literal text), without
// unpacking a code. Any other unit is unpacked and takes the full step.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "unit/packed_tags_view.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// Where a unit's codes lie packed: the bytes of its Tags (none when its `tags` field holds
// what it was read as) and of each entry of its `targets` in order (none likewise).
struct PackedUnitCodes {
  std::optional<std::string_view> tags;
  std::span<const std::optional<std::string_view>> target_tags;
};

// Whether every code of `tag_map` is a runtime placeholder that `parts` name once each, in
// the order `any_order` allows (a source's run 1, 2, 3; a target's follow its source's), and
// the parts still spell `text`: then `written` receives what the full step makes of the
// text: tokens resolved into their placeholders' original texts (`resolve`) or `text` as it
// stands. False when the text needs the full step; `written` is then unspecified.
bool runtime_text_from_packed(std::string_view text, const unit::PackedTagMap& tag_map,
                              const unit::PackedParts& parts, bool resolve, bool any_order,
                              std::string& written);

// prepare_export_record_in_place for `unit`, whose codes lie where `codes` says. The texts
// come out as that step makes them; the codes of a unit written from its packed bytes are
// left out of the record (the writers read texts only).
void prepare_packed_export_record(unit::UnitRecord& unit, const PackedUnitCodes& codes,
                                  bool resolve, std::string_view unit_id);

}  // namespace pavix::placeholder
