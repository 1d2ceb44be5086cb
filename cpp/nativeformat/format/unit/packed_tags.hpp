// The inline codes of a unit or a target packed into one compact byte string, for records
// that hand them out only when read: most callers of an import never read a unit's tag map,
// and the packed form costs a few dozen bytes where the finished objects cost a kilobyte.
//
// Unpacking gives back a record equal to the packed one. Attribute sets (the few sets that
// placeholders repeat in unit after unit) are packed as an index into a process-wide table of
// the sets met so far, bounded at kMostAttributeSets (packed_attribute_sets.hpp); a set met past
// that is packed whole. A target tag map equal to the source tag map is packed once. Packing and
// unpacking may run on any thread. Readers that only need texts read the packed bytes in place
// (packed_tags_view.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "unit/packed_attribute_sets.hpp"
#include "unit/unit_record.hpp"

namespace pavix::unit {

std::string pack_tags(const TagsRecord& tags);
std::string pack_target_tags(const TargetTagsRecord& tags);

// The same into `packed` (its content replaced), so that a caller packing unit after unit
// reuses one buffer instead of allocating a string per unit.
void pack_tags_into(const TagsRecord& tags, std::string& packed);
void pack_target_tags_into(const TargetTagsRecord& tags, std::string& packed);

// The same after what `packed` holds, for callers that keep the codes of many units in one
// buffer.
void append_tags(const TagsRecord& tags, std::string& packed);
void append_target_tags(const TargetTagsRecord& tags, std::string& packed);

// One code's fields as views, for a caller that writes codes straight into packed form
// without making a TagMapEntry first; they pack as the equal entry packs.
template <class Pairs>
struct PackedCodeFields {
  std::string_view key;
  std::string_view id;
  TagKind kind = kPlaceholderStandalone;
  const Pairs& attributes;
  std::string_view attribute_data;
  std::int64_t position = 0;
  std::int64_t order = 0;
  std::optional<std::string_view> pair_id;
  std::optional<std::string_view> original_name;
  std::optional<std::string_view> original_text;
  // The index of `attributes` in the table of sets, when the caller knows it already.
  std::optional<std::size_t> attribute_set = std::nullopt;
};
using AttributeViews = std::span<const std::pair<std::string_view, std::string_view>>;

// The index of `attributes` in the table of sets (packed_attribute_sets.hpp), added when new;
// none when the table is full and lacks them.
std::optional<std::size_t> packed_attribute_set_of(AttributeViews attributes);

// Appends one code of a tag map as it is packed in the map.
void append_packed_code(const PackedCodeFields<AttributeViews>& code, std::string& packed);
// Appends one segment part as it is packed in a part list.
void append_packed_part(bool code, std::string_view value, std::string& packed);
// One text's codes and parts written one by one (append_packed_code, append_packed_part)
// and counted, as a text projected straight into packed form makes them.
struct PackedTextCodes {
  std::size_t codes = 0;
  std::string packed_codes;
  std::size_t parts = 0;
  std::string packed_parts;

  bool empty() const { return codes == 0 && parts == 0; }
  // Forgets the codes; storage grown past kKeptBytes by a huge text is let go.
  void clear();
  static constexpr std::size_t kKeptBytes = 64 * 1024;
};

// Appends what append_tags writes for a unit whose source and legacy target have the codes
// of `source` and `target` (a target map equal to the source's packed once, as there).
void append_packed_unit_codes(const PackedTextCodes& source, const PackedTextCodes& target,
                              std::string& packed);
// Appends what append_target_tags writes for a target with the codes of `target`.
void append_packed_target_codes(const PackedTextCodes& target, std::string& packed);

// The record of a string made by the pack function of the same kind; throws
// std::runtime_error for any other string.
TagsRecord unpack_tags(std::string_view packed);
TargetTagsRecord unpack_target_tags(std::string_view packed);

}  // namespace pavix::unit
