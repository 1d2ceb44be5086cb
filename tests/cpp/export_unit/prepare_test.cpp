// Which units the generic TMX/XLIFF export writes natively, and what it writes of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "export_unit/prepare.hpp"

namespace pavix::export_unit {
namespace {

using unit::UnitRecord;

// Only the two locale fields are set here, the rest keep their defaults. Passing std::nullopt
// gives a header that names no target locale at all, a state the XLIFF tests below tell apart from
// a locale that matches no target.
unit::ReaderHeader header_with(std::optional<std::string> target_locale) {
  unit::ReaderHeader header;
  header.source_locale = "en";
  header.target_locale = std::move(target_locale);
  return header;
}

// The status, comments and extensions stay at their defaults, so a test that needs one of them
// sets it on the record afterwards.
unit::TargetRecord target(std::string locale, std::optional<std::string> text) {
  unit::TargetRecord record;
  record.locale = std::move(locale);
  record.text = std::move(text);
  return record;
}

// One change to a plain record, with the answer expected from each format. The change works in
// place on a record that holds just the source "Hello, world", so a refusal can be put down to
// what the change added.
struct DeclineCase {
  const char* name;
  std::function<void(UnitRecord&)> change;
  bool tmx_writes;
  bool xliff_writes;
};

class Declines : public testing::TestWithParam<DeclineCase> {};

// Both formats see the same changed record, and the header names "de", so a missing target locale
// cannot be the reason for an XLIFF refusal.
TEST_P(Declines, PerFormat) {
  UnitRecord record;
  record.source = "Hello, world";
  GetParam().change(record);
  // The last argument picks the format: false prepares for TMX, true for XLIFF. An empty optional
  // means the unit is declined, not that an error occurred.
  EXPECT_EQ(prepare_export_unit("u", record, header_with("de"), false).has_value(),
            GetParam().tmx_writes);
  EXPECT_EQ(prepare_export_unit("u", record, header_with("de"), true).has_value(),
            GetParam().xliff_writes);
}

// Fills source_parts and leaves the target side of the tags empty.
unit::TagsRecord text_parts(std::vector<std::string> pieces) {
  unit::TagsRecord tags;
  for (auto& piece : pieces) tags.source_parts.push_back(unit::SegmentPart::text(piece));
  return tags;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Declines,
    testing::Values(
        DeclineCase{"plain", [](UnitRecord&) {}, true, true},
        DeclineCase{"plain_text_parts",
                    [](UnitRecord& r) {
                      // The two pieces join to exactly "Hello, world", the source text, so XLIFF
                      // can write the unit while TMX declines it even then. The next case leaves
                      // out the comma; its parts spell 11 characters against the 12 of the source,
                      // and both formats decline.
                      r.tags = text_parts({"Hello, ", "world"});
                    },
                    false, true},
        DeclineCase{"parts_spelling_another_text",
                    [](UnitRecord& r) { r.tags = text_parts({"Hello world"}); }, false, false},
        DeclineCase{"code_part",
                    [](UnitRecord& r) {
                      // A reference part stands for an inline code instead of text, and a single
                      // one is enough for both formats to decline.
                      unit::TagsRecord tags;
                      tags.source_parts.push_back(unit::SegmentPart::reference("1"));
                      r.tags = tags;
                    },
                    false, false},
        DeclineCase{"plural", [](UnitRecord& r) { r.plural = unit::PluralRecord{}; }, false, false},
        DeclineCase{"meta", [](UnitRecord& r) { r.meta.max_length = 3; }, false, false},
        DeclineCase{"comment", [](UnitRecord& r) { r.comments.push_back({}); }, false, false},
        DeclineCase{"previous_context",
                    [](UnitRecord& r) { r.previous_context = unit::AdjacentContextRecord{}; },
                    false, true},
        DeclineCase{"property_extension",
                    [](UnitRecord& r) {
                      // The dot matters: a key that starts with "property." is declined by both
                      // formats, while the next case shows that "propertyx" and a bare "property"
                      // pass.
                      r.extensions = {{"property.x", "1"}};
                    },
                    false, false},
        DeclineCase{"propertyx_extension",
                    [](UnitRecord& r) {
                      r.extensions = {{"propertyx", "1"}, {"property", "2"}};
                    },
                    true, true},
        DeclineCase{"target_comment",
                    [](UnitRecord& r) {
                      // The target's locale matches the header, so the comment added to it is what
                      // makes the unit fail.
                      r.targets.push_back(target("de", "x"));
                      r.targets.back().comments.push_back({});
                    },
                    false, false},
        DeclineCase{"target_extension",
                    [](UnitRecord& r) {
                      r.targets.push_back(target("de", "x"));
                      // Targets are held to a stricter rule than units: the plain key "k" is
                      // refused here, though the unit itself may carry an extension such as
                      // "propertyx".
                      r.targets.back().extensions = {{"k", "v"}};
                    },
                    false, false}),
    [](const testing::TestParamInfo<DeclineCase>& info) { return info.param.name; });

// With per-locale targets present, XLIFF has to choose one for its single target language and
// declines if the header names none. TMX does not need that choice and accepts the same record.
TEST(Prepare, XliffNeedsATargetLocaleForPerLocaleTargets) {
  UnitRecord record;
  record.targets = {target("de", "x")};
  EXPECT_FALSE(prepare_export_unit("u", record, header_with(std::nullopt), true));
  EXPECT_TRUE(prepare_export_unit("u", record, header_with(std::nullopt), false));
}

// Walks down the order in which XLIFF picks its target: the one matching the header's locale, then
// the unit's own legacy target, then a lone target in another locale.
TEST(Prepare, XliffTargetChoice) {
  UnitRecord record;
  record.source = "s";
  // The unit's status differs from that of the German target, so the "approved" expected below can
  // only have come from the chosen target.
  record.status = unit::NativeStatus::New;
  // French stands first on purpose: picking by position would give "Salut" instead of "Hallo".
  record.targets = {target("fr", "Salut"), target("de", "Hallo")};
  record.targets[1].status = unit::NativeStatus::Approved;
  auto unit = prepare_export_unit("u", record, header_with("de"), true);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->target, "Hallo");
  EXPECT_EQ(unit->status, "approved");
  EXPECT_TRUE(unit->target_chosen);
  // Choosing one target does not drop the others. Both stay in the list, in the order of the
  // record.
  EXPECT_EQ(unit->targets.size(), 2u);
  EXPECT_EQ(unit->targets[0].first, "fr");

  // No matching target: the only target, unless a legacy target is there.
  record.targets = {target("fr", "Salut")};
  EXPECT_EQ(prepare_export_unit("u", record, header_with("de"), true)->target, "Salut");
  // The French target is still there, so this shows that the legacy text wins over a lone target
  // that does not match "de".
  record.target = "legacy";
  EXPECT_EQ(prepare_export_unit("u", record, header_with("de"), true)->target, "legacy");
  // TMX takes target and status from the unit itself, hence "new", the status set at the top of
  // the test.
  auto tmx = prepare_export_unit("u", record, header_with("de"), false);
  EXPECT_EQ(tmx->target, "legacy");
  EXPECT_EQ(tmx->status, "new");
}

TEST(Prepare, PropertiesCarryTheUnitId) {
  UnitRecord record;
  EXPECT_EQ(prepare_export_unit("u", record, header_with("de"), true)->properties.at("unit_id"),
            "u");
  // An extension already called unit_id keeps its value; the id passed as the first argument fills
  // the property when the record has none.
  record.extensions = {{"unit_id", "kept"}};
  EXPECT_EQ(prepare_export_unit("u", record, header_with("de"), true)->properties.at("unit_id"),
            "kept");
  EXPECT_EQ(prepare_export_unit("u", UnitRecord{}, header_with("de"), true)->status, "unknown");
}

TEST(Prepare, HeaderChecks) {
  unit::ReaderHeader header = header_with("de");
  EXPECT_TRUE(header_is_xml10_text(header));
  // U+0001 is not allowed in XML 1.0 text, yet the header still passes, because source_language
  // does not take part in the check. The same character in export_origin makes it fail.
  header.source_language = "\x01";
  EXPECT_TRUE(header_is_xml10_text(header));
  header.export_origin = "\x01";
  EXPECT_FALSE(header_is_xml10_text(header));
  header.export_origin.clear();
  // Upper-case "DOCX" is not taken as an Office format, while lower-case "pptx" below is.
  header.extensions = {{"input_format", "DOCX"}};
  EXPECT_FALSE(is_office_input_format(header));
  header.extensions = {{"input_format", "pptx"}};
  EXPECT_TRUE(is_office_input_format(header));
}

}  // namespace
}  // namespace pavix::export_unit
