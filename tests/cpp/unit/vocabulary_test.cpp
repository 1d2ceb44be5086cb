// The name tables of statuses, plural categories and tag kinds, against the lists the
// package's enumerations declare (their order is the numbering the records store).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "unit/status.hpp"
#include "unit/tag_kind.hpp"
#include "unit/unit_record.hpp"

namespace pavix::unit {
namespace {

// The tag kinds by their properties rather than a copy of the table (the package's own
// enumeration is checked against the native names by the Python record round trips): every
// name is "<element>.<role>", names and numbers map one to one, an opening kind is followed by
// its closing kind, the HTML elements come in alphabetical order, then the custom kinds, and
// the placeholder kind closes the list.
TEST(Vocabulary, TagKindsAreNumberedByTheirProperties) {
  std::set<std::string> names;
  std::vector<std::pair<std::string, std::string>> parts;  // (element, role) by number
  for (TagKind kind = 0; kind < kTagKindCount; ++kind) {
    const std::string name(tag_kind_name(kind));
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(parse_tag_kind(name), kind) << name;
    const std::size_t dot = name.find('.');
    ASSERT_NE(dot, std::string::npos) << name;
    const std::string element = name.substr(0, dot), role = name.substr(dot + 1);
    EXPECT_TRUE(role == "open" || role == "close" || role == "standalone") << name;
    EXPECT_FALSE(element.empty());
    for (char c : element) EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
    parts.emplace_back(element, role);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].second == "open") {
      ASSERT_LT(i + 1, parts.size());
      EXPECT_EQ(parts[i + 1], std::make_pair(parts[i].first, std::string("close")));
    }
    if (parts[i].second == "close") {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(parts[i - 1], std::make_pair(parts[i].first, std::string("open")));
    }
  }
  const auto custom = std::find_if(parts.begin(), parts.end(),
                                   [](const auto& part) { return part.first == "custom"; });
  ASSERT_NE(custom, parts.end());
  for (auto it = parts.begin(); it + 1 < custom; ++it) EXPECT_LE(it->first, (it + 1)->first);
  EXPECT_EQ(std::vector(custom, parts.end()),
            (std::vector<std::pair<std::string, std::string>>{{"custom", "open"},
                                                              {"custom", "close"},
                                                              {"custom", "standalone"},
                                                              {"placeholder", "standalone"}}));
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
