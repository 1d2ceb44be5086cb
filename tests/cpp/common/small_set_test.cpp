// The small set over keys it does not own (views, numbers): answers as a std::set would,
// before and after it outgrows its inline keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/small_set.hpp"

namespace pavix {
namespace {

TEST(SmallSet, NumbersPastTheInlineKeys) {
  SmallSet<std::uint64_t, 4> set;
  std::set<std::uint64_t> oracle;
  for (std::uint64_t key : {3u, 1u, 3u, 4u, 1u, 5u, 9u, 2u, 6u, 5u, 3u, 5u}) {
    EXPECT_EQ(set.contains(key), oracle.contains(key)) << key;
    EXPECT_EQ(set.insert(key), oracle.insert(key).second) << key;
    EXPECT_EQ(set.size(), oracle.size());
    for (std::uint64_t seen : oracle) EXPECT_TRUE(set.contains(seen)) << seen;
  }
}

TEST(SmallSet, ViewsCompareByText) {
  const std::vector<std::string> texts = {"a", "b", "a", "c", "d", "b", "e"};
  SmallSet<std::string_view, 3> set;
  std::set<std::string_view> oracle;
  for (const std::string& text : texts) {
    const std::string copy = text;  // another address, the same text
    EXPECT_EQ(set.insert(std::string_view(text)), oracle.insert(text).second) << text;
    EXPECT_TRUE(set.contains(std::string_view(copy))) << text;
    EXPECT_EQ(set.size(), oracle.size());
  }
}

}  // namespace
}  // namespace pavix
