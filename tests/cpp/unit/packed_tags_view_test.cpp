// Packed inline codes read in place: every code and part as packed, a target map packed as
// a copy of the source's read as the source's, and damaged bytes refused before any is read.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "unit/packed_tags.hpp"
#include "unit/packed_tags_view.hpp"

namespace pavix::unit {
namespace {

// Packs sample codes, opens a view on the bytes and copies what the view hands out into ordinary
// records, so that plain equality can compare them with the input. The view reads the packed bytes
// in place, so the tests hold the packed string in a variable for as long as they read from the
// view. Damaged input is expected to fail in the constructor, before a code or part is asked for.
TagMapEntry code(std::string id, TagKind kind, StringPairs attributes) {
  TagMapEntry entry;
  entry.id = std::move(id);
  entry.kind = kind;
  entry.attributes = std::move(attributes);
  return entry;
}

// What the view hands out, made into a map of records again field by field.
TagMap read_back(const PackedTagMap& map) {
  TagMap out;
  for (const PackedCode& each : map) {
    TagMapEntry entry;
    entry.id = each.id;
    entry.kind = each.kind;
    // Attributes arrive one at a time through a callback and are appended as they come, so a
    // repeated name or a changed order shows up in the comparison.
    each.for_each_attribute([&](std::string_view name, std::string_view value) {
      entry.attributes.emplace_back(name, value);
    });
    entry.attribute_data = each.attribute_data;
    entry.position = each.position;
    entry.order = each.order;
    // The optional fields are copied only when present, so a missing value and an empty one don't
    // compare equal by accident.
    if (each.pair_id) entry.pair_id = std::string(*each.pair_id);
    if (each.original_name) entry.original_name = std::string(*each.original_name);
    if (each.original_text) entry.original_text = std::string(*each.original_text);
    // Appending keeps the order of the codes, which the comparison with the input map depends on.
    out.emplace_back(std::string(each.key), std::move(entry));
  }
  return out;
}

// The flag is carried over with the value, since a reference and a text can hold the same
// characters.
SegmentParts read_back(const PackedParts& parts) {
  SegmentParts out;
  for (const PackedPart& part : parts) out.push_back({part.code, std::string(part.value)});
  return out;
}

// The first code has its optional fields set and the second leaves them unset, so both states are
// read. The target map holds just the second code and so differs from the source map, which keeps
// it from being packed as a copy.
TagsRecord sample() {
  TagMapEntry full = code("other id", 4, {{"href", "x"}, {"href", "again"}});
  full.attribute_data = "xmlns:a=\"b\"";
  full.position = -3;
  full.order = 1LL << 35;
  full.pair_id = "p";
  full.original_name = "b";
  // Four bytes, the last of them zero, so a reader that stops at a zero byte would return only
  // three.
  full.original_text = std::string("<b>\0", 4);
  const TagMapEntry shared =
      code("ph", kPlaceholderStandalone, {{"pavix.placeholder.kind", "runtime"}});
  TagsRecord tags;
  tags.source_tag_map = {{"k1", full}, {"ph", shared}};
  tags.target_tag_map = {{"ph", shared}};
  // The empty text between the two references has to come back as a part of its own.
  tags.source_parts = {SegmentPart::text("a "), SegmentPart::reference("k1"), SegmentPart::text(""),
                       SegmentPart::reference("ph")};
  tags.target_parts = {SegmentPart::reference("ph")};
  return tags;
}

TEST(PackedTagsView, ReadsEveryCodeAndPartAsPacked) {
  const TagsRecord tags = sample();
  const std::string packed = pack_tags(tags);
  const PackedTagsView view(packed);
  EXPECT_EQ(view.source_tag_map.size(), 2u);
  EXPECT_EQ(read_back(view.source_tag_map), tags.source_tag_map);
  EXPECT_EQ(read_back(view.target_tag_map), tags.target_tag_map);
  EXPECT_EQ(read_back(view.source_parts), tags.source_parts);
  EXPECT_EQ(read_back(view.target_parts), tags.target_parts);
  // A second walk reads the same again.
  EXPECT_EQ(read_back(view.source_tag_map), tags.source_tag_map);
}

TEST(PackedTagsView, TargetMapPackedAsTheSourcesReadsAsIt) {
  TagsRecord tags = sample();
  // Equal maps make the packer store a mark for the copy, which the view must resolve to the
  // source's two codes.
  tags.target_tag_map = tags.source_tag_map;
  const std::string packed = pack_tags(tags);
  const PackedTagsView view(packed);
  EXPECT_EQ(view.target_tag_map.size(), 2u);
  EXPECT_EQ(read_back(view.target_tag_map), tags.source_tag_map);
}

TEST(PackedTagsView, EmptyCodes) {
  const std::string packed = pack_tags({});
  const PackedTagsView view(packed);
  EXPECT_TRUE(view.source_tag_map.empty());
  // Equal iterators mean that a range loop over an empty map runs zero times.
  EXPECT_EQ(view.source_tag_map.begin(), view.source_tag_map.end());
  EXPECT_TRUE(view.target_parts.empty());
  const std::string target = pack_target_tags({});
  // Target codes are packed by a function of their own and need the matching view type.
  EXPECT_TRUE(PackedTargetTagsView(target).parts.empty());
}

TEST(PackedTagsView, TargetCodes) {
  TargetTagsRecord tags;
  tags.tag_map = sample().source_tag_map;
  tags.parts = sample().source_parts;
  const std::string packed = pack_target_tags(tags);
  const PackedTargetTagsView view(packed);
  EXPECT_EQ(read_back(view.tag_map), tags.tag_map);
  EXPECT_EQ(read_back(view.parts), tags.parts);
}

TEST(PackedTagsView, DamagedBytesAreRefusedWhenTheViewIsMade) {
  const std::string packed = pack_tags(sample());
  // Covers each length from zero to one byte short. No member is read, so the exception has to
  // come from the constructor.
  for (std::size_t cut = 0; cut < packed.size(); ++cut)
    EXPECT_THROW(PackedTagsView{std::string_view(packed).substr(0, cut)}, std::runtime_error)
        << cut;
  // Bytes left over after a complete record are refused as well.
  EXPECT_THROW(PackedTagsView{packed + "x"}, std::runtime_error);
}

}  // namespace
}  // namespace pavix::unit
