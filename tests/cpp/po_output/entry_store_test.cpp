// The compact entry store of catalogue building: every field survives the way in and out,
// entries reopened in any order keep their changes, and memory stays bounded while one entry
// is reopened and grows again and again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "po_output/entry_store.hpp"

namespace pavix::po_output {
namespace {

PoEntry full_entry(int number) {
  PoEntry entry;
  if (number % 2) entry.msgctxt = "";  // an empty context is not an absent one
  entry.msgid = "message " + std::to_string(number);
  entry.msgid_plural = number % 3 ? "" : "messages";
  entry.msgstr = std::string(static_cast<std::size_t>(number % 300), 'x');  // lengths past 127
  entry.plural_forms = {{0, "a"}, {4294967295u, std::string("\0b", 2)}};
  entry.translator_comments = {"t", ""};
  entry.extracted_comments = {"e"};
  entry.references = {{"src/a.c", "12"}, {"b", ""}};
  entry.flags = {"fuzzy", "c-format"};
  entry.previous = {"msgid \"old\""};
  entry.obsolete = number % 5 == 0;
  return entry;
}

std::vector<PoEntry> entries_of(const PoEntryStore& store) {
  std::vector<PoEntry> entries;
  store.for_each([&](PoEntry& entry) { entries.push_back(entry); });
  return entries;
}

TEST(PoEntryStore, KeepsEveryFieldAndTheChangesOfReopenedEntries) {
  PoEntryStore store;
  std::vector<PoEntry> expected;
  for (int number = 0; number < 400; ++number) {
    expected.push_back(full_entry(number));
    store.add(full_entry(number));
  }
  // Reopened out of order: one grows past its old place, one shrinks within it.
  store.open(7).msgstr.append(5000, 'y');
  expected[7].msgstr.append(5000, 'y');
  store.open(3).msgid = "m";
  expected[3].msgid = "m";
  store.open(7).flags.push_back("later");
  expected[7].flags.push_back("later");
  store.close();
  EXPECT_EQ(store.size(), expected.size());
  EXPECT_EQ(entries_of(store), expected);
}

TEST(PoEntryStore, AnEntryReopenedAgainAndAgainDoesNotPileUpCopies) {
  PoEntryStore store;
  store.add(full_entry(1));
  store.add(full_entry(2));
  PoEntry expected = full_entry(1);
  // Each round moves entry 0 to the end of the last block, leaving its old bytes dead; the
  // store gives them back instead of holding every copy.
  for (int round = 0; round < 300; ++round) {
    store.open(0).translator_comments.push_back(std::string(1000, 'c'));
    expected.translator_comments.push_back(std::string(1000, 'c'));
    store.open(1);
  }
  store.close();
  // Every copy kept would come to 45 MB; the live entries hold 0.3 MB.
  EXPECT_LT(store.held_bytes(), std::size_t{4} << 20);
  const std::vector<PoEntry> entries = entries_of(store);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], expected);
  EXPECT_EQ(entries[1], full_entry(2));
}

}  // namespace
}  // namespace pavix::po_output
