/*
 * Maps inline-code kinds to their names and back through one table, in which a kind is the index
 * of its name.
 */
#include "unit/tag_kind.hpp"

#include <array>

namespace pavix::unit {
namespace {

// The order is the numbering: a name inserted in the middle would shift every later kind, and
// kPlaceholderStandalone must stay the index of the last name, 60. A missing name would leave an
// empty one at the end, which parsing would then match with empty text.
constexpr std::array<std::string_view, kTagKindCount> kNames = {
    "a.open",
    "a.close",
    "abbr.open",
    "abbr.close",
    "b.open",
    "b.close",
    "bdi.open",
    "bdi.close",
    "bdo.open",
    "bdo.close",
    "br.standalone",
    "cite.open",
    "cite.close",
    "code.open",
    "code.close",
    "data.open",
    "data.close",
    "dfn.open",
    "dfn.close",
    "em.open",
    "em.close",
    "i.open",
    "i.close",
    "img.standalone",
    "kbd.open",
    "kbd.close",
    "mark.open",
    "mark.close",
    "q.open",
    "q.close",
    "rp.open",
    "rp.close",
    "rt.open",
    "rt.close",
    "ruby.open",
    "ruby.close",
    "s.open",
    "s.close",
    "samp.open",
    "samp.close",
    "small.open",
    "small.close",
    "span.open",
    "span.close",
    "strong.open",
    "strong.close",
    "sub.open",
    "sub.close",
    "sup.open",
    "sup.close",
    "time.open",
    "time.close",
    "u.open",
    "u.close",
    "var.open",
    "var.close",
    "wbr.standalone",
    "custom.open",
    "custom.close",
    "custom.standalone",
    "placeholder.standalone",
};

}  // namespace

std::string_view tag_kind_name(TagKind kind) {
  // A number outside the table, such as kInvalidTagKind, gives an empty name instead of a read
  // past the end.
  return kind < kTagKindCount ? kNames[kind] : std::string_view();
}

TagKind parse_tag_kind(std::string_view name) {
  for (TagKind i = 0; i < kTagKindCount; ++i) {
    if (kNames[i] == name) return i;
  }
  return kInvalidTagKind;
}

}  // namespace pavix::unit
