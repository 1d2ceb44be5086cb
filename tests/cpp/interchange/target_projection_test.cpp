// The merge rule of the target projection, on the records themselves: interpreter dicts
// would hide a repeated key, the record must not hold one.
#include <gtest/gtest.h>

#include "interchange/target_projection.hpp"

namespace pavix::interchange {
namespace {

using unit::StringPairs;

// Both lists are ordered pairs, so comparing the merged list with `expected` checks positions and
// repeats as well as values.
struct MergeCase {
  const char* name;
  StringPairs into;
  StringPairs from;
  StringPairs expected;
};

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, ReplacesInPlaceAndAppendsNewKeysInOrder) {
  // The merge changes its first argument, and GetParam() gives a const reference, so each run
  // works on a copy.
  StringPairs into = GetParam().into;
  merge_string_pairs(into, GetParam().from);
  EXPECT_EQ(into, GetParam().expected);
}

// The repeat case pins that an incoming key replaces the first match only: a=1, a=2 merged with
// a=3 gives a=3, a=2. In new_keys_follow, c stays ahead of b, so appended keys keep the order of
// `from` and are not sorted.
INSTANTIATE_TEST_SUITE_P(Projection, Merge,
                         testing::Values(MergeCase{"replace_keeps_position",
                                                   {{"a", "1"}, {"b", "2"}},
                                                   {{"a", "3"}},
                                                   {{"a", "3"}, {"b", "2"}}},
                                         MergeCase{"new_keys_follow",
                                                   {{"a", "1"}},
                                                   {{"c", "3"}, {"b", "2"}},
                                                   {{"a", "1"}, {"c", "3"}, {"b", "2"}}},
                                         MergeCase{"first_of_a_repeat_is_replaced",
                                                   {{"a", "1"}, {"a", "2"}},
                                                   {{"a", "3"}},
                                                   {{"a", "3"}, {"a", "2"}}},
                                         MergeCase{"into_empty", {}, {{"a", "1"}}, {{"a", "1"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Projection, EntryMetaFieldsReplaceAndExtensionsMerge) {
  unit::UnitRecord record;
  record.meta.usage_count = 3;
  record.meta.extensions = {{"a", "1"}, {"b", "2"}};
  record.extensions = {{"k", "u"}};
  // Two entries make the choice by locale visible: fr carries no metadata or extensions, so
  // projecting it instead of de would fail the checks below.
  record.targets.resize(2);
  record.targets[0].locale = "fr";
  record.targets[1].locale = "de";
  record.targets[1].meta.created = "c";
  record.targets[1].meta.extensions = {{"b", "3"}};
  record.targets[1].extensions = {{"k", "t"}, {"n", "1"}};
  EXPECT_TRUE(project_onto_locale(record, {.locale = "de"}, "u"));
  EXPECT_TRUE(record.targets.empty());
  EXPECT_FALSE(record.target);
  // The de entry leaves usage_count unset, so the record's own 3 survives, while created is taken
  // from the entry.
  EXPECT_EQ(record.meta.usage_count, 3);
  EXPECT_EQ(record.meta.created, "c");
  EXPECT_EQ(record.meta.extensions, (StringPairs{{"a", "1"}, {"b", "3"}}));
  EXPECT_EQ(record.extensions, (StringPairs{{"k", "t"}, {"n", "1"}}));
}

}  // namespace
}  // namespace pavix::interchange
