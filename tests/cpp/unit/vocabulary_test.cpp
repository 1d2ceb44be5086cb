// The name tables of statuses, plural categories and tag kinds, against the lists the
// package's enumerations declare (their order is the numbering the records store).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/status.hpp"
#include "unit/tag_kind.hpp"
#include "unit/unit_record.hpp"

namespace pavix::unit {
namespace {

const std::vector<std::string> kTieTypeValues = {"a.open",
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
                                                 "placeholder.standalone"};

TEST(Vocabulary, TagKindsAreNumberedInTheDeclaredOrder) {
  ASSERT_EQ(kTieTypeValues.size(), kTagKindCount);
  for (TagKind kind = 0; kind < kTagKindCount; ++kind) {
    EXPECT_EQ(tag_kind_name(kind), kTieTypeValues[kind]);
    EXPECT_EQ(parse_tag_kind(kTieTypeValues[kind]), kind);
  }
  EXPECT_EQ(tag_kind_name(kPlaceholderStandalone), "placeholder.standalone");
}

class RefusedNames : public testing::TestWithParam<std::string> {};

TEST_P(RefusedNames, AreInvalidInEveryTable) {
  EXPECT_EQ(parse_tag_kind(GetParam()), kInvalidTagKind);
  EXPECT_EQ(parse_translation_status(GetParam()), kInvalidStatus);
  EXPECT_EQ(parse_plural_category(GetParam()), kInvalidPluralCategory);
}

// Case matters; "br" alone is no tag kind; nothing is trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedNames,
                         testing::Values("", "br", "B.open", "Translated", "NEW", "Few", " new",
                                         "new ", "other\n", std::string("unknown\0", 8)));

TEST(Vocabulary, StatusesAndCategoriesFollowTheirDeclaredOrder) {
  const std::vector<std::string> statuses = {"new",      "draft",    "translated",
                                             "reviewed", "approved", "rejected"};
  for (std::uint8_t i = 0; i < kStatusCount; ++i) {
    EXPECT_EQ(status_name(static_cast<NativeStatus>(i)), statuses[i]);
    EXPECT_EQ(parse_translation_status(statuses[i]), i);
  }
  EXPECT_EQ(parse_translation_status("unknown"), kUnknownStatus);
  const std::vector<std::string> categories = {"generic", "zero", "one",  "two",
                                               "few",     "many", "other"};
  for (std::uint8_t i = 0; i < kPluralCategoryCount; ++i) {
    EXPECT_EQ(plural_category_name(static_cast<NativePluralCategory>(i)), categories[i]);
    EXPECT_EQ(parse_plural_category(categories[i]), i);
  }
}

TEST(UnitRecords, MetaIsEmptyOnlyWithoutAnyFieldOrExtension) {
  EXPECT_TRUE(MetaRecord{}.empty());
  MetaRecord with_extension;
  with_extension.extensions.emplace_back("k", "v");
  EXPECT_FALSE(with_extension.empty());
  MetaRecord with_empty_text;
  with_empty_text.created = "";
  EXPECT_FALSE(with_empty_text.empty());
  MetaRecord with_zero;
  with_zero.usage_count = 0;
  EXPECT_FALSE(with_zero.empty());
}

TEST(UnitRecords, CopiesAreDeepAndEqualityIsOrdered) {
  UnitRecord unit;
  unit.source = "s";
  unit.extensions = {{"b", "1"}, {"a", "2"}};
  TargetRecord target;
  target.locale = "de";
  target.comments.push_back({"note", std::nullopt, OriginRecord{"sys", {}, {}, {}}, {}, {}});
  unit.targets.push_back(target);
  UnitRecord copy = unit;
  EXPECT_EQ(copy, unit);
  copy.targets[0].comments[0].origin->system = "other";
  EXPECT_EQ(unit.targets[0].comments[0].origin->system, "sys");
  UnitRecord reordered = unit;
  std::swap(reordered.extensions[0], reordered.extensions[1]);
  EXPECT_NE(reordered, unit);
}

}  // namespace
}  // namespace pavix::unit
