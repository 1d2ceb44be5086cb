// Projecting units with their codes packed per batch: each unit's packed codes, and the texts
// it keeps, are what projecting the record and then packing its codes gives.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/projection_format.hpp"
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

// Every syntax the engine detects unasked, as an import with no syntaxes named projects.
ProjectionSettings automatic() {
  ProjectionSettings settings;
  settings.inline_placeholders = true;
  settings.project_targets = true;
  return settings;
}

ProjectionSettings sources_only() {
  ProjectionSettings settings = printf_and_brace();
  settings.project_targets = false;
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

// A legacy target beside per-locale targets, as a sheet with several target columns gives.
UnitRecord with_both(std::string source, std::string target, std::optional<std::string> first,
                     std::optional<std::string> second) {
  UnitRecord unit = with_targets(std::move(source), std::move(first), std::move(second));
  unit.target = std::move(target);
  return unit;
}

TagMapEntry bold(std::string id) {
  TagMapEntry entry;
  entry.id = std::move(id);
  entry.kind = 0;
  entry.original_name = "b";
  return entry;
}

// A source that comes with an inline code before its placeholder.
UnitRecord with_code(std::string source) {
  UnitRecord unit = source_only(std::move(source));
  unit.tags.emplace();
  unit.tags->source_tag_map = {{"b1", bold("b1")}};
  unit.tags->source_parts = {SegmentPart::reference("b1"), SegmentPart::text(unit.source)};
  return unit;
}

// The same with a target whose own code comes after its placeholder.
UnitRecord with_code_and_target(std::string source, std::string target) {
  UnitRecord unit = with_code(std::move(source));
  TargetRecord translated{.locale = "de", .text = target};
  translated.tags.emplace();
  translated.tags->tag_map = {{"b1", bold("b1")}};
  translated.tags->parts = {SegmentPart::text(target), SegmentPart::reference("b1")};
  unit.targets.push_back(std::move(translated));
  return unit;
}

// A source with the codes of `parts` (text parts as given, code parts naming codes made for
// them: "a" a link around the next text part, "br" a break), as a page reader gives them.
UnitRecord coded(std::vector<std::string> pieces) {
  UnitRecord unit;
  unit.tags.emplace();
  std::size_t pair = 0;
  for (const std::string& piece : pieces) {
    if (piece == "<a>" || piece == "</a>" || piece == "<br>") {
      const std::string key = "t" + std::to_string(unit.tags->source_tag_map.size());
      TagMapEntry entry;
      entry.id = key;
      entry.kind = piece == "<br>" ? 10 : piece == "<a>" ? 0 : 1;
      entry.original_name = piece == "<br>" ? "br" : "a";
      if (piece == "<a>") entry.attributes = {{"href", "#k" + std::to_string(pair)}};
      if (piece != "<br>") entry.pair_id = "pair" + std::to_string(pair);
      if (piece == "</a>") ++pair;
      entry.position = static_cast<std::int64_t>(unit.source.size());
      entry.order = static_cast<std::int64_t>(unit.tags->source_tag_map.size());
      unit.tags->source_tag_map.emplace_back(key, std::move(entry));
      unit.tags->source_parts.push_back(SegmentPart::reference(key));
      continue;
    }
    unit.source += piece;
    unit.tags->source_parts.push_back(SegmentPart::text(piece));
  }
  return unit;
}

// The same with its parts or map changed by `change`: codes as no reader gives them.
template <class Change>
UnitRecord coded_then(std::vector<std::string> pieces, Change change) {
  UnitRecord unit = coded(std::move(pieces));
  change(*unit.tags);
  return unit;
}

// A link around "%s" then " %d", its codes keyed by both ids the "%s" would take: the plain
// one and the one named by the text's hash (which the record road gives it past the first).
UnitRecord keys_of_both_ids() {
  const auto keyed = [](unit::TagsRecord& tags, std::size_t code, std::size_t part,
                        const std::string& key) {
    tags.source_tag_map[code].first = key;
    tags.source_parts[part].value = key;
  };
  UnitRecord unit = coded({"<a>", "%s", "</a>", " %d"});
  keyed(*unit.tags, 0, 0, "pavix-ph-2");
  const UnitRecord projected = project_data_record(unit, automatic());
  for (const auto& [key, entry] : projected.tags->source_tag_map)
    for (const auto& [name, value] : entry.attributes)
      if (name == kAttrToken && value == "{PAVIX_P2}") keyed(*unit.tags, 1, 2, key);
  return unit;
}

ProjectionSettings runtime_only() {
  ProjectionSettings settings = printf_and_brace();
  settings.inline_placeholders = false;
  return settings;
}

ProjectionSettings inline_only() {
  ProjectionSettings settings = automatic();
  settings.runtime_placeholders = false;
  return settings;
}

// Codes present and empty: the record keeps them, so they are packed.
UnitRecord with_empty_codes(std::string source) {
  UnitRecord unit = source_only(std::move(source));
  unit.tags.emplace();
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

// What the record road makes of `unit`: whether it changed, its texts and its codes.
struct Projected {
  bool changed = false;
  UnitRecord unit;
  Packed codes;
  std::uint64_t straight = 0;  // whether it went straight (in a batch)
};

Projected by_record(UnitRecord unit, const ProjectionSettings& settings) {
  Projected projected;
  projected.changed = project_data_record_in_place(unit, settings);
  projected.codes = packed_by_record(unit);
  projected.unit = std::move(unit);
  return projected;
}

// The same through a batch, behind a unit already in it, so that slots are found by position.
Projected in_batch(UnitRecord unit, const ProjectionSettings& settings) {
  PackedBatchCodes codes;
  UnitRecord before = with_targets("%d before", "%d davor", std::nullopt);
  codes.open_unit();
  project_data_record_packed(before, settings, codes);
  Projected projected;
  codes.open_unit();
  const std::uint64_t straight_before = units_projected_straight();
  projected.changed = project_data_record_packed(unit, settings, codes);
  projected.straight = units_projected_straight() - straight_before;
  projected.codes = packed_in_batch(codes, 1, unit);
  projected.unit = std::move(unit);
  EXPECT_EQ(codes.units(), 2u);
  return projected;
}

// The message of the failure `project` throws, empty when it throws none.
template <class Project>
std::string failure_of(Project project) {
  try {
    project();
  } catch (const PlaceholderError& error) {
    return error.what();
  }
  return {};
}

struct PackedCase {
  const char* name;
  UnitRecord unit;
  ProjectionSettings settings = printf_and_brace();
};

// The road of the cases that are about it: straight (true) or through the records.
const std::map<std::string_view, bool> kStraight = {
    {"nothing", false},
    {"target", true},
    {"targets_named", true},
    {"both_targets_plain_source", true},
    {"code", true},
    {"code_and_target", false},
    {"empty_codes", false},
    {"link", true},
    {"links_and_break", true},
    {"link_nothing_found", true},
    {"link_runtime_only", true},
    {"link_runtime_only_nothing_found", false},
    {"link_inline_only", true},
    {"link_token_like", true},
    {"code_alone", true},
    {"key_of_a_placeholder", true},
    {"key_other_than_id", true},
    {"text_parts_side_by_side", false},
    {"unreferenced_code", false},
    {"parts_spelling_another_text", false},
    {"projected_already", false},
    {"code_and_legacy_target", false},
};

void PrintTo(const PackedCase& unit, std::ostream* out) {
  *out << unit.name;
}

class PackedProjection : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedProjection, PacksWhatTheRecordRoadPacks) {
  const Projected expected = by_record(GetParam().unit, GetParam().settings);
  const Projected packed = in_batch(GetParam().unit, GetParam().settings);
  EXPECT_EQ(packed.changed, expected.changed);
  EXPECT_EQ(packed.unit, expected.unit);  // the same texts, and no codes left in the record
  EXPECT_EQ(packed.codes, expected.codes);
}

// Held against the record road taken through the switch, the same batch on both roads.
TEST_P(PackedProjection, TheSwitchedRoadPacksTheSame) {
  const std::uint64_t straight_before = units_projected_straight();
  const PackedRoad road = take_packed_road(PackedRoad::records);
  const Projected records = in_batch(GetParam().unit, GetParam().settings);
  EXPECT_EQ(units_projected_straight(), straight_before);
  take_packed_road(road);
  const Projected straight = in_batch(GetParam().unit, GetParam().settings);
  EXPECT_EQ(records.straight, 0u);
  if (const auto known = kStraight.find(GetParam().name); known != kStraight.end()) {
    EXPECT_EQ(straight.straight, known->second ? 1u : 0u);
  }
  EXPECT_EQ(straight.changed, records.changed);
  EXPECT_EQ(straight.unit, records.unit);
  EXPECT_EQ(straight.codes, records.codes);
}

std::vector<PackedCase> cases() {
  return {
      {"nothing", source_only("nothing to project")},
      {"empty", source_only("")},
      // A byte that may begin a placeholder, and none there.
      {"lead_bytes_only", source_only("100%. { or not")},
      {"two", source_only("%s of %d files")},
      {"alone", source_only("%s")},
      {"brace_and_printf", source_only("a {name} b %% c {0}")},
      {"widths", source_only("%s %s %s and %-5.2f")},
      // Token-like text makes the projection choose another prefix.
      {"token_like", source_only("{PAVIX_P1} and %s")},
      {"non_ascii", source_only("Größe: %d €")},
      {"target", with_target("%s files", "%s Dateien")},
      {"target_empty", with_target("%s files", "")},
      // The same codes in both texts: the target's map is packed as the source's.
      {"target_same_as_source", with_target("%s of %d", "%s of %d")},
      {"target_same_codes_elsewhere", with_target("%s of %d", "%s von %d")},
      {"target_moved", with_target("%s in %s", "%2$s: %1$s")},
      {"target_more_placeholders", with_target("%s", "%s %s")},
      {"target_only_placeholder", with_target("no placeholder", "%s hier")},
      {"target_without_placeholder", with_target("%s here", "hier")},
      {"target_token_like", with_target("%s", "{PAVIX_P1} %s")},
      {"target_token_like_plain_source", with_target("plain", "{PAVIX_P1}")},
      {"targets_numbered", with_targets("%1$s of %2$s", "%2$s von %1$s", std::nullopt)},
      {"targets_plain", with_targets("plain", "schlicht", "simple")},
      {"targets_named", with_targets("{a} and {b}", "{b} und {a}", "{c}")},
      {"targets_one_with", with_targets("plain", "%s", std::nullopt)},
      {"targets_without_text", with_targets("%s", std::nullopt, std::nullopt)},
      {"targets_same_as_source", with_targets("%d files", "%d files", "%d fichiers")},
      {"both_targets", with_both("%s and %d", "%d und %s", "%s et %d", std::nullopt)},
      {"both_targets_plain_source", with_both("plain", "%s", std::nullopt, "{0}")},
      {"automatic_targets",
       with_both("{{ count }} items in %(place)s", "%(place)s: {{count}}", "${x}", "{0}"),
       automatic()},
      {"automatic_dates", with_targets("%Y-%m-%d %H:%M", "%d.%m.%Y %H:%M", "%m/%d"), automatic()},
      {"automatic_nothing", with_target("plain", "schlicht"), automatic()},
      {"sources_only", with_both("%s of %d", "%s von %d", "%d", "x"), sources_only()},
      {"sources_only_plain", with_target("plain", "%s"), sources_only()},
      // Units that come with codes take the record road on both sides.
      {"code", with_code("bold %s")},
      {"code_and_target", with_code_and_target("bold %s", "fett %s"), automatic()},
      {"empty_codes", with_empty_codes("%s")},
      // A page's units: a source with codes as read, and no target.
      {"link", coded({"see ", "<a>", "%s", "</a>", " here"}), automatic()},
      {"links_and_break",
       coded({"<a>", "one", "</a>", " {0} ", "<br>", "two %d ", "<a>", "three", "</a>"}),
       automatic()},
      {"link_nothing_found", coded({"see ", "<a>", "there", "</a>"}), automatic()},
      {"link_runtime_only", coded({"see ", "<a>", "%s", "</a>"}), runtime_only()},
      {"link_runtime_only_nothing_found", coded({"see ", "<a>", "x", "</a>"}), runtime_only()},
      {"link_inline_only", coded({"see ", "<a>", "%s", "</a>"}), inline_only()},
      {"link_token_like", coded({"{PAVIX_P1} ", "<a>", "%s", "</a>"}), automatic()},
      {"code_alone", coded({"<br>"}), automatic()},
      {"key_of_a_placeholder",
       coded_then({"<a>", "%s", "</a>", " %d"},
                  [](unit::TagsRecord& tags) {
                    tags.source_tag_map[0].first = "pavix-ph-2";
                    tags.source_parts[0].value = "pavix-ph-2";
                  }),
       automatic()},
      {"keys_of_both_ids", keys_of_both_ids(), automatic()},
      {"key_other_than_id",
       coded_then({"<a>", "%s", "</a>"},
                  [](unit::TagsRecord& tags) { tags.source_tag_map[1].second.id = "other"; }),
       automatic()},
      // Codes as no reader gives them take the record road on both sides.
      {"text_parts_side_by_side",
       coded_then(
           {"a ", "<br>", "%s"},
           [](unit::TagsRecord& tags) { tags.source_parts.push_back(SegmentPart::text("")); }),
       automatic()},
      {"unreferenced_code",
       coded_then({"a ", "<br>", "%s"},
                  [](unit::TagsRecord& tags) {
                    tags.source_tag_map.push_back(tags.source_tag_map[0]);
                    tags.source_tag_map.back().first = "spare";
                  }),
       automatic()},
      {"parts_spelling_another_text",
       coded_then({"a ", "<br>", "%s"},
                  [](unit::TagsRecord& tags) { tags.source_parts.back().value = "%d"; }),
       automatic()},
      {"projected_already",
       project_data_record(coded({"see ", "<a>", "%s", "</a>", " %d"}), automatic()), automatic()},
      {"code_and_legacy_target",
       coded_then({"a ", "<br>", "%s"},
                  [](unit::TagsRecord& tags) {
                    tags.target_tag_map = tags.source_tag_map;
                    tags.target_parts = tags.source_parts;
                  }),
       automatic()},
  };
}

TEST(PackedProjection, BothIdsOfAPlaceholderCanBeKeysOfCodes) {
  const UnitRecord unit = keys_of_both_ids();
  const std::string& hashed = unit.tags->source_tag_map[1].first;
  EXPECT_EQ(unit.tags->source_tag_map[0].first, "pavix-ph-2");
  EXPECT_TRUE(hashed.starts_with("pavix-") && hashed.ends_with("-ph-2") && hashed.size() > 16);
}

INSTANTIATE_TEST_SUITE_P(Units, PackedProjection, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailingCase {
  const char* name;
  UnitRecord unit;
  std::uint64_t max_occurrences = kMaxOccurrences;
  std::uint64_t max_input_bytes = kMaxInputBytes;
};

void PrintTo(const FailingCase& unit, std::ostream* out) {
  *out << unit.name;
}

class PackedProjectionFailure : public testing::TestWithParam<FailingCase> {};

// The same failure as the record road's, the failed unit left without codes and the units
// after it in the batch packed as they would be.
TEST_P(PackedProjectionFailure, FailsAsTheRecordRoadFails) {
  ProjectionSettings settings = printf_and_brace();
  settings.options.max_occurrences = GetParam().max_occurrences;
  settings.options.max_input_bytes = GetParam().max_input_bytes;
  UnitRecord record_road = GetParam().unit;
  const std::string expected =
      failure_of([&] { project_data_record_in_place(record_road, settings); });
  ASSERT_FALSE(expected.empty());

  PackedBatchCodes codes;
  codes.open_unit();
  UnitRecord packed_road = GetParam().unit;
  EXPECT_EQ(failure_of([&] { project_data_record_packed(packed_road, settings, codes); }),
            expected);
  EXPECT_FALSE(codes.tags(0));
  for (std::size_t target = 0; target < packed_road.targets.size(); ++target)
    EXPECT_FALSE(codes.target_tags(0, target));

  const UnitRecord after = with_both("%s", "%s", "%s", std::nullopt);
  codes.open_unit();
  UnitRecord next = after;
  project_data_record_packed(next, settings, codes);
  Projected expected_after = by_record(after, settings);
  EXPECT_EQ(next, expected_after.unit);
  EXPECT_EQ(packed_in_batch(codes, 1, next), expected_after.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Units, PackedProjectionFailure,
    testing::Values(
        FailingCase{"source_occurrences", source_only("%s and %s"), 1},
        FailingCase{"source_too_long", source_only("%s and more"), kMaxOccurrences, 3},
        FailingCase{"target_occurrences", with_target("%s", "%s and %s"), 1},
        FailingCase{"target_too_long", with_target("%s", "%s and more"), kMaxOccurrences, 8},
        FailingCase{"second_target_occurrences", with_both("%s", "%s", "%s", "%s %s"), 1},
        FailingCase{"second_target_too_long", with_targets("%s", "%s", "%s and much more"),
                    kMaxOccurrences, 8}),
    [](const auto& info) { return std::string(info.param.name); });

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
