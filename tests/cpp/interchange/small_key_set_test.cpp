// The set of keys seen in a block: answers as a std::set would, before and after it outgrows
// its inline keys.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "interchange/small_key_set.hpp"

namespace pavix::interchange {
namespace {

struct KeySequence {
  const char* name;
  std::vector<std::string> keys;
};

class SmallKeySetAnswers : public testing::TestWithParam<KeySequence> {};

TEST_P(SmallKeySetAnswers, LikeAnOrderedSet) {
  SmallKeySet set;
  std::set<std::string> oracle;
  for (const std::string& key : GetParam().keys) {
    EXPECT_EQ(set.contains(key), oracle.contains(key)) << key;
    EXPECT_EQ(set.insert(key), oracle.insert(key).second) << key;
    for (const std::string& seen : oracle) EXPECT_TRUE(set.contains(seen)) << seen;
  }
}

std::vector<std::string> numbered(int count, const std::string& prefix) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

std::vector<std::string> random_keys() {
  std::mt19937 random(1212);
  std::vector<std::string> keys;
  for (int i = 0; i < 400; ++i) keys.push_back("k" + std::to_string(random() % 60));
  return keys;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Interchange, SmallKeySetAnswers,
    testing::Values(
        KeySequence{"empty_and_alike", {"", "a", "A", "a", "", "ab", std::string("a\0b", 3)}},
        KeySequence{"eight_then_repeats", concat(numbered(8, "x"), numbered(8, "x"))},
        // The ninth key moves the keys to the hash set; every earlier key is still seen.
        KeySequence{"past_the_inline_keys", concat(numbered(9, "x"), numbered(12, "x"))},
        KeySequence{"long_keys",
                    concat(numbered(10, std::string(40, 'l')), numbered(10, std::string(40, 'l')))},
        KeySequence{"random", random_keys()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pavix::interchange
