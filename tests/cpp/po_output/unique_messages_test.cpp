// One message per msgctxt and msgid pair: the header's pair is taken from the start, a
// repeated pair takes a context made from the unit id, and " #N" follows when even that
// repeats. Contexts that differ only in being absent or empty, or in where a NUL falls, stay
// apart.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "po_output/entry_building.hpp"
#include "po_output/unique_messages.hpp"

namespace pavix::po_output {
namespace {

using namespace std::string_literals;

struct Message {
  std::optional<std::string> msgctxt;
  std::string msgid;
  std::string unit_id;
  std::optional<std::string> written_msgctxt;  // after the call
};

struct Sequence {
  const char* name;
  std::vector<Message> messages;
};

class UniqueMessagesTest : public ::testing::TestWithParam<Sequence> {};

// Both storages of the written pairs (the registry and the set in memory) decide alike, and
// alike whether each pair was prepared beforehand, or a pair the entry no longer has was.
TEST_P(UniqueMessagesTest, RepeatedPairsTakeAContextOfTheirOwn) {
  enum class Prepared { none, same, stale };
  for (const auto storage :
       {UniqueMessages::Storage::bounded, UniqueMessages::Storage::in_memory}) {
    for (const Prepared prepared : {Prepared::none, Prepared::same, Prepared::stale}) {
      UniqueMessages unique(storage);
      for (const Message& message : GetParam().messages) {
        PoEntry entry;
        entry.msgctxt = message.msgctxt;
        entry.msgid = message.msgid;
        if (prepared != Prepared::none) {
          PoEntry before = entry;
          if (prepared == Prepared::stale) before.msgid += "x";
          unique.prepare(before);
        }
        const bool changed = unique.make_unique(entry, message.unit_id);
        EXPECT_EQ(entry.msgctxt, message.written_msgctxt) << message.unit_id;
        EXPECT_EQ(changed, message.written_msgctxt != message.msgctxt) << message.unit_id;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, UniqueMessagesTest,
    ::testing::Values(
        Sequence{"header_key_is_taken", {{std::nullopt, "", "u1", "u1"}}},
        Sequence{"empty_msgid_under_a_context_is_free", {{"c", "", "u1", "c"}}},
        Sequence{
            "empty_context_is_not_no_context",
            {{""s, "", "u1", ""s}, {std::nullopt, "a", "u2", std::nullopt}, {""s, "a", "u3", ""s}}},
        Sequence{"repeat_without_context",
                 {{std::nullopt, "a", "x", std::nullopt}, {std::nullopt, "a", "y", "y"}}},
        Sequence{"repeat_with_context_keeps_it_in_front",
                 {{"c", "a", "x", "c"}, {"c", "a", "y", "c y"}}},
        Sequence{"made_context_repeats_get_numbers",
                 {{std::nullopt, "a", "x", std::nullopt},
                  {"y", "a", "z", "y"},
                  {std::nullopt, "a", "y", "y #2"},
                  {"y #2", "a", "w", "y #2 w"},
                  {std::nullopt, "a", "y", "y #3"}}},
        Sequence{"nul_in_context_or_msgid_does_not_alias",
                 {{"a\0"s, "b", "x", "a\0"s}, {"a"s, "\0b"s, "y", "a"s}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

unit::UnitRecord unit_with(std::string source, std::optional<std::string> target,
                           unit::StringPairs extensions = {}) {
  unit::UnitRecord record;
  record.source = std::move(source);
  record.target = std::move(target);
  record.extensions = std::move(extensions);
  return record;
}

// The catalogue export mends repeats; the interchange export, whose units have ids, keeps
// the entries as the units describe them.
TEST(RepeatedMessages, OnlyTheCatalogueExportGivesContexts) {
  auto units = [] {
    UnitList list;
    list.emplace_back("first", unit_with("", "x"));
    list.emplace_back("Hello", unit_with("Hello", "a"));
    list.emplace_back("Hello#2", unit_with("b", "b", {{"po_msgid", "Hello"}}));
    return list;
  };
  UnitList kept_units = units();
  const auto kept = build_po_entries(kept_units, std::nullopt, PoMode::gettext);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].msgctxt, std::nullopt);
  EXPECT_EQ(kept[2].msgctxt, std::nullopt);
  EXPECT_TRUE(kept[2].extracted_comments.empty());

  UnitList mended_units = units();
  const auto mended = build_po_entries(mended_units, std::nullopt, PoMode::gettext,
                                       RepeatedMessages::given_context);
  ASSERT_EQ(mended.size(), 3u);
  EXPECT_EQ(mended[0].msgctxt, "first");
  EXPECT_EQ(mended[1].msgctxt, std::nullopt);
  EXPECT_TRUE(mended[1].extracted_comments.empty());  // its msgid still names it
  EXPECT_EQ(mended[2].msgctxt, "Hello#2");
  // The msgid no longer names the entry, so its id travels in the marker.
  EXPECT_EQ(mended[2].extracted_comments,
            std::vector<std::string>{"pavix-unit-id-v1:48656c6c6f2332"});
}

}  // namespace
}  // namespace pavix::po_output
