#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "json_i18n/leaf_walk.hpp"
#include "json_i18n/limits.hpp"
#include "json_i18n/spine_keys.hpp"

using pavix::json_i18n::flat_key;
using pavix::json_i18n::SpineKeys;
using Path = std::vector<std::string>;

namespace {

struct SpineCase {
  const char* name;
  std::vector<Path> paths;
  size_t accepted;  // how many leading paths are accepted before the first refusal
};

// The paths of the leaves `object`.k0 to `object`.k(count - 1).
std::vector<Path> wide_object(const std::string& object, size_t count) {
  std::vector<Path> paths;
  for (size_t i = 0; i < count; ++i) paths.push_back({object, "k" + std::to_string(i)});
  return paths;
}

std::vector<Path> with_paths(std::vector<Path> paths, const std::vector<Path>& more) {
  paths.insert(paths.end(), more.begin(), more.end());
  return paths;
}

class Spine : public ::testing::TestWithParam<SpineCase> {};

// Every accepted path must have a flat key that no earlier path has: checked against the
// plain set of all flat keys. And the refusal must come exactly where expected.
TEST_P(Spine, AcceptsOnlyKeysThatAreCertainlyNew) {
  SpineKeys spine;
  std::set<std::string> seen;
  size_t accepted = 0;
  for (const Path& path : GetParam().paths) {
    if (!spine.accept(path)) break;
    EXPECT_TRUE(seen.insert(flat_key(path)).second) << flat_key(path);
    ++accepted;
  }
  EXPECT_EQ(accepted, GetParam().accepted);
  if (accepted < GetParam().paths.size()) {
    EXPECT_TRUE(spine.spent());
    EXPECT_FALSE(spine.accept({"fresh"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Spine,
    ::testing::Values(
        SpineCase{"nested", {{"a", "x"}, {"a", "y"}, {"b"}, {"c", "d", "e"}, {"c", "f"}}, 5},
        SpineCase{"same_object_name_again", {{"a", "x"}, {"a", "y"}}, 2},
        SpineCase{"repeated_leaf", {{"a", "x"}, {"a", "x"}}, 1},
        SpineCase{"name_back_after_sibling", {{"a", "x"}, {"b"}, {"a", "y"}}, 2},
        SpineCase{"leaf_named_like_object", {{"a", "x"}, {"a"}}, 1},
        SpineCase{"deep_name_back", {{"a", "b", "c"}, {"a", "d"}, {"a", "b", "e"}}, 2},
        SpineCase{"full_stop", {{"a"}, {"b.c"}}, 1}, SpineCase{"hash", {{"a"}, {"a#2"}}, 1},
        SpineCase{"full_stop_in_object_name", {{"x"}, {"a.b", "c"}}, 1},
        SpineCase{"same_leaf_name_other_object", {{"a", "x"}, {"b", "x"}, {"c", "x"}}, 3},
        // The first object's names outgrow the table its level starts with; the small
        // objects after it at that level must still see their own repeats and nothing else.
        SpineCase{"small_objects_after_a_large_one",
                  with_paths(wide_object("a", 100),
                             {{"b", "k1"}, {"b", "x"}, {"c", "x"}, {"c", "k99"}, {"c", "x"}}),
                  104}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spine, GivesUpPastItsNameLimit) {
  SpineKeys spine;
  size_t accepted = 0;
  while (spine.accept({"k" + std::to_string(accepted)})) ++accepted;
  EXPECT_EQ(accepted, pavix::json_i18n::kMaxSpineNames);
}

}  // namespace
