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
#include <string>
#include <string_view>

#include "unit/packed_attribute_sets.hpp"
#include "unit/unit_record.hpp"

namespace pavix::unit {

std::string pack_tags(const TagsRecord& tags);
std::string pack_target_tags(const TargetTagsRecord& tags);

// The same into `packed` (its content replaced), so that a caller packing unit after unit
// reuses one buffer instead of allocating a string per unit.
void pack_tags_into(const TagsRecord& tags, std::string& packed);
void pack_target_tags_into(const TargetTagsRecord& tags, std::string& packed);

// The record of a string made by the pack function of the same kind; throws
// std::runtime_error for any other string.
TagsRecord unpack_tags(std::string_view packed);
TargetTagsRecord unpack_target_tags(std::string_view packed);

}  // namespace pavix::unit
