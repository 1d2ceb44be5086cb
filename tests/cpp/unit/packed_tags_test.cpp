// Packed inline codes: what is packed unpacks equal, shared attribute sets stay bounded, and
// damaged strings are refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "unit/packed_tags.hpp"

namespace pavix::unit {
namespace {

// Sends records of inline codes through packing and unpacking and compares the result with the
// input, from an empty record to one with its fields filled with awkward values. Packed sizes are
// compared too, since they show whether a map or an attribute set was written again or only
// referred to. Attribute sets go into a table that outlives a single packing call, so what was
// packed earlier can change the size of a later result.
TagMapEntry placeholder(std::string id, std::string token) {
  TagMapEntry entry;
  entry.id = std::move(id);
  entry.attributes = {{"pavix.placeholder.kind", "runtime"}, {"pavix.placeholder.token", token}};
  entry.original_text = "%s";
  return entry;
}

TagsRecord every_field() {
  TagMapEntry full;
  full.id = "other id";
  full.kind = 3;
  // The repeated key and the empty pair must both survive, in this order.
  full.attributes = {{"k", "v"}, {"k", "repeated key"}, {"", ""}};
  full.attribute_data = "x=\"1\"";
  full.position = -7;
  // 2 to the power of 40 doesn't fit in 32 bits, so a narrower integer on the way would lose it.
  full.order = 1LL << 40;
  // Set but empty, which has to come back as an empty string and not as a missing one.
  full.pair_id = "";
  full.original_name = "g";
  // The length is given because construction from the bare literal would stop at the zero byte and
  // keep only "a".
  full.original_text = std::string("a\0b", 3);
  TagsRecord tags;
  tags.source_tag_map = {{"key", full}, {"pavix-ph-1", placeholder("pavix-ph-1", "{P1}")}};
  tags.target_tag_map = {{"pavix-ph-1", placeholder("pavix-ph-1", "{P1}")}};
  tags.source_parts = {SegmentPart::reference("key"), SegmentPart::text(" é ")};
  tags.target_parts = {SegmentPart::text("")};
  return tags;
}

// The target map equals the source map, the case that is packed as a copy of the source.
TagsRecord same_maps() {
  TagsRecord tags;
  tags.source_tag_map = {{"pavix-ph-1", placeholder("pavix-ph-1", "{P1}")}};
  tags.target_tag_map = tags.source_tag_map;
  tags.source_parts = {SegmentPart::reference("pavix-ph-1")};
  return tags;
}

// With an empty source map the target map can't be packed as a copy, so it has to be written out
// itself.
TagsRecord target_map_only() {
  TagsRecord tags;
  tags.target_tag_map = {{"pavix-ph-1", placeholder("pavix-ph-1", "{P1}")}};
  return tags;
}

class PackedTags : public testing::TestWithParam<TagsRecord> {};

TEST_P(PackedTags, UnpackEqual) {
  EXPECT_EQ(unpack_tags(pack_tags(GetParam())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, PackedTags,
                         testing::Values(TagsRecord{}, every_field(), same_maps(),
                                         target_map_only()));

TEST(PackedTargetTags, UnpackEqual) {
  TargetTagsRecord tags;
  tags.tag_map = every_field().source_tag_map;
  tags.parts = every_field().source_parts;
  EXPECT_EQ(unpack_target_tags(pack_target_tags(tags)), tags);
  EXPECT_EQ(unpack_target_tags(pack_target_tags({})), TargetTagsRecord{});
}

TEST(PackedTags, EqualMapsArePackedOnce) {
  TagsRecord twice = same_maps();
  TagsRecord once = twice;
  once.target_tag_map.clear();
  // Equal sizes show that a target map equal to the source takes no more room than an empty one.
  EXPECT_EQ(pack_tags(twice).size(), pack_tags(once).size());
}

// Past the bound, a set is packed whole rather than as an index into the table.
TEST(PackedTags, AttributeSetsAreSharedUpToTheBound) {
  // Key and id stay fixed, so sizes differ only through the token and the way its attribute set is
  // written.
  auto packed_size = [](const std::string& token) {
    TargetTagsRecord tags;
    tags.tag_map = {{"p", placeholder("p", token)}};
    return pack_target_tags(tags).size();
  };
  const std::size_t shared = packed_size("first");
  EXPECT_EQ(packed_size("first"), shared);
  // As many distinct sets as the table may hold, so it is full afterwards whatever it held before.
  for (std::size_t i = 0; i < kMostAttributeSets; ++i) packed_size("filler " + std::to_string(i));
  // "late" is no longer than "first": only being packed whole makes it longer.
  EXPECT_GT(packed_size("late"), shared + 40);
  // A set that entered the table before it filled up keeps its short form.
  EXPECT_EQ(packed_size("first"), shared);
  TargetTagsRecord late;
  late.tag_map = {{"p", placeholder("p", "late")}};
  EXPECT_EQ(unpack_target_tags(pack_target_tags(late)), late);
}

TEST(PackedTags, DamagedStringsAreRefused) {
  const std::string packed = pack_tags(every_field());
  // Cuts at each length from zero to one byte short; none of these prefixes may pass as a complete
  // record.
  for (std::size_t cut = 0; cut < packed.size(); ++cut)
    EXPECT_THROW(unpack_tags(packed.substr(0, cut)), std::runtime_error) << cut;
  EXPECT_THROW(unpack_tags(packed + "x"), std::runtime_error);
  EXPECT_THROW(unpack_tags("\x01"), std::runtime_error);  // a copy of a map not yet read
}

}  // namespace
}  // namespace pavix::unit
