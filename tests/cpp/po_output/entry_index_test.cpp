// The key index of entry grouping: numbers in first-seen order, found again after the table
// has grown past its first guess.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "po_output/entry_index.hpp"

namespace pavix::po_output {
namespace {

TEST(EntryIndex, NumbersKeysInFirstSeenOrderAcrossGrowth) {
  std::vector<std::string> keys;
  for (int i = 0; i < 5000; ++i) keys.push_back("key-" + std::to_string(i * 7919 % 5000));
  EntryIndex index(1);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(index.find_or_add(keys[i]), std::make_pair(i, true));
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(index.find_or_add(keys[i]), std::make_pair(i, false)) << keys[i];
  }
  EXPECT_EQ(index.find_or_add(""), std::make_pair(keys.size(), true));
  EXPECT_EQ(index.find_or_add(""), std::make_pair(keys.size(), false));
}

}  // namespace
}  // namespace pavix::po_output
