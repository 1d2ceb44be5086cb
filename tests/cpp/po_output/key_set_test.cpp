// The in-memory key set: each key is new once, whatever its bytes and length, also when the
// keys fill several storage blocks or one key is longer than a block.
#include "po_output/key_set.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>

namespace pavix::po_output {
namespace {

using namespace std::string_literals;

TEST(KeySet, EachKeyIsNewOnce) {
  KeySet set;
  const std::string keys[] = {
      ""s, "a"s, "a\0"s, "\0a"s, "ab"s, std::string(3u << 20, 'x'), std::string(3u << 20, 'y')};
  for (const std::string& key : keys) EXPECT_TRUE(set.insert(key)) << key.size();
  for (const std::string& key : keys) EXPECT_FALSE(set.insert(key)) << key.size();
}

TEST(KeySet, AgreesWithAHashSetOverManyKeys) {
  KeySet set;
  std::unordered_set<std::string> oracle;
  for (std::uint64_t i = 0; i < 300000; ++i) {
    // Repeats come back at varying distances; the keys fill several blocks.
    const std::string key = "message number " + std::to_string((i * 7919) % 200000);
    EXPECT_EQ(set.insert(key), oracle.insert(key).second) << key;
  }
}

}  // namespace
}  // namespace pavix::po_output
