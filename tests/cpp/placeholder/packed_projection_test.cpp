// Projecting units with their codes packed per batch: each unit's packed codes, and the texts
// it keeps, are what projecting the record and then packing its codes gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/unit_operations.hpp"
#include "unit/packed_batch_codes.hpp"
#include "unit/packed_tags.hpp"

namespace pavix::placeholder {
namespace {

using unit::PackedBatchCodes;
using unit::SegmentPart;
using unit::TagMapEntry;
using unit::TargetRecord;
using unit::TargetTagsRecord;
using unit::UnitRecord;

ProjectionSettings printf_and_brace() {
  ProjectionSettings settings;
  settings.options.syntaxes = {PlaceholderSyntax::c_printf, PlaceholderSyntax::python_brace};
  settings.options.auto_detect = false;
  settings.project_targets = true;
  return settings;
}

UnitRecord source_only(std::string source) {
  UnitRecord unit;
  unit.source = std::move(source);
  return unit;
}

UnitRecord with_target(std::string source, std::string target) {
  UnitRecord unit = source_only(std::move(source));
  unit.target = std::move(target);
  return unit;
}

UnitRecord with_targets(std::string source, std::optional<std::string> first,
                        std::optional<std::string> second) {
  UnitRecord unit = source_only(std::move(source));
  unit.targets.push_back(TargetRecord{.locale = "de", .text = std::move(first)});
  unit.targets.push_back(TargetRecord{.locale = "fr", .text = std::move(second)});
  return unit;
}

// A source that comes with an inline code before its placeholder.
UnitRecord with_code(std::string source) {
  UnitRecord unit = source_only(std::move(source));
  TagMapEntry bold;
  bold.id = "b1";
  bold.kind = 0;
  unit.tags.emplace();
  unit.tags->source_tag_map = {{"b1", bold}};
  unit.tags->source_parts = {SegmentPart::reference("b1"), SegmentPart::text(unit.source)};
  return unit;
}

// The codes of the unit and of each target as the record road packs them, each slot none
// where the record holds none; the record left without codes.
struct Packed {
  std::optional<std::string> tags;
  std::vector<std::optional<std::string>> targets;
  bool operator==(const Packed&) const = default;
};

Packed packed_by_record(UnitRecord& unit) {
  Packed packed;
  if (unit.tags) packed.tags = unit::pack_tags(*unit.tags);
  unit.tags.reset();
  for (TargetRecord& target : unit.targets) {
    packed.targets.push_back(target.tags ? std::optional(unit::pack_target_tags(*target.tags))
                                         : std::nullopt);
    target.tags.reset();
  }
  return packed;
}

Packed packed_in_batch(const PackedBatchCodes& codes, std::size_t at, const UnitRecord& unit) {
  Packed packed;
  if (const auto tags = codes.tags(at)) packed.tags = std::string(*tags);
  for (std::size_t target = 0; target < unit.targets.size(); ++target) {
    const auto tags = codes.target_tags(at, target);
    packed.targets.push_back(tags ? std::optional(std::string(*tags)) : std::nullopt);
  }
  return packed;
}

class PackedProjection : public testing::TestWithParam<UnitRecord> {};

TEST_P(PackedProjection, PacksWhatTheRecordRoadPacks) {
  const ProjectionSettings settings = printf_and_brace();
  UnitRecord expected = GetParam();
  const bool expected_change = project_data_record_in_place(expected, settings);
  const Packed expected_codes = packed_by_record(expected);

  // Behind a unit already in the batch, so that slots are found by position.
  PackedBatchCodes codes;
  UnitRecord before = source_only("%d before");
  codes.open_unit();
  project_data_record_packed(before, settings, codes);
  UnitRecord unit = GetParam();
  codes.open_unit();
  EXPECT_EQ(project_data_record_packed(unit, settings, codes), expected_change);
  EXPECT_EQ(unit, expected);  // the same texts, and no codes left in the record
  EXPECT_EQ(packed_in_batch(codes, 1, unit), expected_codes);
  EXPECT_EQ(codes.units(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Units, PackedProjection,
    testing::Values(source_only("nothing to project"), source_only(""),
                    // A byte that may begin a placeholder, and none there.
                    source_only("100%. { or not"), source_only("%s of %d files"), source_only("%s"),
                    source_only("a {name} b %% c {0}"), source_only("%s %s %s and %-5.2f"),
                    // Token-like text makes the projection choose another prefix.
                    source_only("{PAVIX_P1} and %s"), source_only("Größe: %d €"),
                    with_target("%s files", "%s Dateien"), with_target("%s files", ""),
                    with_targets("%1$s of %2$s", "%2$s von %1$s", std::nullopt),
                    with_targets("plain", "schlicht", "simple"), with_code("bold %s")));

TEST(PackedProjection, FailsAsTheRecordRoadFails) {
  ProjectionSettings settings = printf_and_brace();
  settings.options.max_occurrences = 1;
  UnitRecord record_road = source_only("%s and %s");
  EXPECT_THROW(project_data_record_in_place(record_road, settings), PlaceholderError);
  PackedBatchCodes codes;
  codes.open_unit();
  UnitRecord packed_road = source_only("%s and %s");
  EXPECT_THROW(project_data_record_packed(packed_road, settings, codes), PlaceholderError);
  EXPECT_FALSE(codes.tags(0));

  settings = printf_and_brace();
  settings.options.max_input_bytes = 3;
  UnitRecord too_long = source_only("%s and more");
  EXPECT_THROW(project_data_record_packed(too_long, settings, codes), PlaceholderError);
}

TEST(PackedBatchCodes, ClearForgetsEveryUnit) {
  const ProjectionSettings settings = printf_and_brace();
  PackedBatchCodes codes;
  UnitRecord unit = with_targets("%s", "%s", "x");
  codes.open_unit();
  project_data_record_packed(unit, settings, codes);
  ASSERT_TRUE(codes.tags(0));
  ASSERT_TRUE(codes.target_tags(0, 0));
  codes.clear();
  EXPECT_EQ(codes.units(), 0u);
  EXPECT_FALSE(codes.tags(0));
  EXPECT_FALSE(codes.target_tags(0, 0));
  for (const char* plain : {"plain", "100%. { or not"}) {
    UnitRecord unit = source_only(plain);
    codes.open_unit();
    EXPECT_FALSE(project_data_record_packed(unit, settings, codes));
    EXPECT_FALSE(codes.tags(codes.units() - 1)) << plain;
  }
  EXPECT_FALSE(codes.target_tags(0, 0));
}

}  // namespace
}  // namespace pavix::placeholder
