// The writers' step on codes left packed: every text comes out as the full step makes it
// from the unpacked unit, and only units whose codes are all runtime placeholders are
// written from the packed bytes.
#include "placeholder/packed_export.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/export_record.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/unit_operations.hpp"
#include "unit/packed_tags.hpp"

namespace pavix::placeholder {
namespace {

struct Case {
  const char* name;
  std::string source;
  std::optional<std::string> target;
  std::vector<std::string> entries;  // texts of target entries "de", "fr", ...
  // Whether the unit is written from its packed bytes (resolving, literalizing).
  bool in_place_resolving;
  bool in_place_literalizing;
  // A change made after the import (an edit the parts no longer spell, a code of markup).
  void (*change)(unit::UnitRecord&) = nullptr;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// The unit as a reader gives it: every text projected into tokens.
unit::UnitRecord imported(const Case& c) {
  unit::UnitRecord unit;
  unit.source = c.source;
  unit.target = c.target;
  const char* locales[] = {"de", "fr", "it"};
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    unit::TargetRecord& entry = unit.targets.emplace_back();
    entry.locale = locales[i];
    entry.text = c.entries[i];
  }
  ProjectionSettings settings;
  settings.project_targets = true;
  unit = project_data_record(std::move(unit), settings);
  if (c.change) c.change(unit);
  return unit;
}

class PackedExport : public testing::TestWithParam<Case> {};

TEST_P(PackedExport, TextsAreThoseOfTheFullStep) {
  for (const bool resolve : {true, false}) {
    const unit::UnitRecord unit = imported(GetParam());
    // The codes packed as a reader leaves them, the record's own fields emptied.
    std::optional<std::string> tags;
    std::vector<std::string> packed_entries(unit.targets.size());
    std::vector<std::optional<std::string_view>> entry_views(unit.targets.size());
    unit::UnitRecord left = unit;
    if (left.tags) tags = unit::pack_tags(*left.tags);
    left.tags.reset();
    for (std::size_t i = 0; i < left.targets.size(); ++i) {
      if (!left.targets[i].tags) continue;
      packed_entries[i] = unit::pack_target_tags(*left.targets[i].tags);
      entry_views[i] = packed_entries[i];
      left.targets[i].tags.reset();
    }
    const PackedUnitCodes codes{tags ? std::optional<std::string_view>(*tags) : std::nullopt,
                                entry_views};
    prepare_packed_export_record(left, codes, resolve, "u");
    const unit::UnitRecord full = prepare_export_record(unit, resolve, "u");
    SCOPED_TRACE(resolve ? "resolving" : "literalizing");
    EXPECT_EQ(left.source, full.source);
    EXPECT_EQ(left.target, full.target);
    ASSERT_EQ(left.targets.size(), full.targets.size());
    for (std::size_t i = 0; i < left.targets.size(); ++i)
      EXPECT_EQ(left.targets[i].text, full.targets[i].text) << left.targets[i].locale;
    // A unit written from its packed bytes gets no codes back; one unpacked does.
    const bool in_place =
        resolve ? GetParam().in_place_resolving : GetParam().in_place_literalizing;
    if (tags) {
      EXPECT_EQ(!left.tags.has_value(), in_place);
    }
  }
}

void edit_source(unit::UnitRecord& unit) {
  unit.source = "Edited " + unit.source;
}

void add_markup(unit::UnitRecord& unit) {
  unit::TagMapEntry bold;
  bold.id = "b1";
  bold.kind = 4;  // b.open
  unit.tags->source_tag_map.emplace_back("b1", bold);
  unit.tags->source_parts.insert(unit.tags->source_parts.begin(),
                                 unit::SegmentPart::reference("b1"));
}

void drop_original(unit::UnitRecord& unit) {
  unit.tags->source_tag_map.front().second.original_text.reset();
}

// The target a program sets after the import: a text of its own, without codes.
void set_target(unit::UnitRecord& unit, const char* text) {
  unit.target = text;
  unit.tags->target_parts.clear();
  unit.tags->target_tag_map.clear();
}

void set_target_with_token(unit::UnitRecord& unit) {
  set_target(unit, "Öffne {PAVIX_P1}");
}

void set_target_with_braces(unit::UnitRecord& unit) {
  set_target(unit, "Öffne {x} {PAVIX} {PAVIX_X} {PAVIX_");
}

// A text of `count` placeholders.
std::string placeholders(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " %s";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Units, PackedExport,
    testing::Values(
        Case{"one placeholder", "Hello %s!", "Hallo %s!", {}, true, true},
        Case{"two in a source, swapped in a target",
             "%s has %d files",
             "%d Dateien hat %s",
             {},
             true,
             true},
        Case{"entries", "Open %s", std::nullopt, {"%s öffnen", "Ouvrir %s"}, true, true},
        Case{"entry without placeholder", "Open %s", std::nullopt, {"Öffnen"}, true, true},
        Case{"legacy target without placeholder", "Open %s", "Öffnen", {}, true, true},
        Case{"target set holding the source's token",
             "Open %s",
             "x",
             {},
             false,
             true,
             set_target_with_token},
        Case{"target set with braces of its own",
             "Open %s",
             "x",
             {},
             true,
             true,
             set_target_with_braces},
        Case{"no placeholder", "Plain", "Schlicht", {"Einfach"}, true, true},
        Case{"brace and printf", "{name} has %d", "{name} hat %d", {}, true, true},
        Case{"edited source", "Hello %s", "Hallo %s", {}, false, false, edit_source},
        Case{"markup code", "Hello %s", std::nullopt, {}, false, false, add_markup},
        Case{"sixteen codes", placeholders(16), placeholders(16), {}, true, true},
        Case{"seventeen codes", placeholders(17), placeholders(17), {}, false, false}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
      return name;
    });

// A fault the full step reports is reported by it, not hidden by the packed road; kept as
// literal text, the same unit is written as it stands.
TEST(PackedExportFaults, TheFullStepReportsThem) {
  unit::UnitRecord unit = imported({"", "Hello %s", std::nullopt, {}, false, false});
  drop_original(unit);
  const std::string tags = unit::pack_tags(*unit.tags);
  unit.tags.reset();
  unit::UnitRecord literal = unit;
  const std::string tokens = unit.source;
  EXPECT_THROW(prepare_packed_export_record(unit, {tags, {}}, true, "u"), PlaceholderError);
  prepare_packed_export_record(literal, {tags, {}}, false, "u");
  EXPECT_EQ(literal.source, tokens);
  EXPECT_TRUE(literal.tags.has_value());  // a code without its original text is unpacked
}

}  // namespace
}  // namespace pavix::placeholder
