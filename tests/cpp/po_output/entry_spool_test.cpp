// The write-out of a stream's spooled entries: its batch check runs before the first entry
// and after every full batch, and a check that throws ends the walk there.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "po_output/entry_spool.hpp"
#include "po_output/limits.hpp"

namespace pavix::po_output {
namespace {

// `count` entries with distinct messages, spooled as a stream gives them.
void spool_units(StreamedPoEntries& entries, std::size_t count) {
  for (std::size_t number = 0; number < count; ++number) {
    unit::UnitRecord record;
    record.source = "message " + std::to_string(number);
    record.target = "Nachricht " + std::to_string(number);
    entries.add("u" + std::to_string(number), record);
  }
}

TEST(StreamedPoEntries, ChecksBeforeTheFirstEntryAndAfterEveryBatch) {
  struct Case {
    std::size_t entries;
    std::vector<std::size_t> checked_at;  // entries given before each check
  };
  const std::size_t batch = kWriteOutBatchEntries;
  for (const Case& c : std::vector<Case>{
           {0, {}},
           {1, {0}},
           {batch, {0}},
           {batch + 1, {0, batch}},
           {2 * batch + 1, {0, batch, 2 * batch}},
       }) {
    StreamedPoEntries entries(std::string("de"), PoMode::gettext);
    spool_units(entries, c.entries);
    std::size_t given = 0;
    std::vector<std::size_t> checked_at;
    entries.check_between_batches([&] { checked_at.push_back(given); });
    entries.for_each(std::nullopt, {}, [&](PoEntry&) { ++given; });
    EXPECT_EQ(given, c.entries) << c.entries;
    EXPECT_EQ(checked_at, c.checked_at) << c.entries;
  }
}

TEST(StreamedPoEntries, AThrowingCheckEndsTheWalkAtTheBatchBoundary) {
  StreamedPoEntries entries(std::string("de"), PoMode::gettext);
  spool_units(entries, 3 * kWriteOutBatchEntries);
  int checks = 0;
  entries.check_between_batches([&] {
    if (++checks == 2) throw std::runtime_error("stopped");
  });
  std::size_t given = 0;
  EXPECT_THROW(entries.for_each(std::nullopt, {}, [&](PoEntry&) { ++given; }), std::runtime_error);
  EXPECT_EQ(given, kWriteOutBatchEntries);
}

}  // namespace
}  // namespace pavix::po_output
