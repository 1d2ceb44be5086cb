// Batches read one ahead on a worker give what reading them one after the other gives: the
// same units in order, projected once each, and a failure in a later batch at its place.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "po/batch_prefetch.hpp"
#include "po/source.hpp"

namespace pavix::po {
namespace {

std::string catalogue(int entries, const std::string& tail = "") {
  std::string text;
  for (int n = 0; n < entries; ++n)
    text += "msgid \"m" + std::to_string(n) + "\"\nmsgstr \"t" + std::to_string(n) + "\"\n\n";
  return text + tail;
}

struct Read {
  std::vector<std::string> sources;
  std::exception_ptr read_error;
  std::exception_ptr projection_error;
};

// Reads everything as a caller of the prefetcher does; the caller projects what it gets
// unprojected, the worker the rest, both by appending "!".
Read read_ahead(const std::string& text, std::size_t batch_units, int fail_at = -1) {
  auto source = open_po_source_bytes(text, "t.po", std::nullopt, std::nullopt, PoMode::gettext);
  PoUnitMapper mapper(*source);
  std::atomic<int> projected{0};
  auto project = [&](unit::UnitRecord& record, unit::PackedBatchCodes&) {
    if (projected++ == fail_at) throw std::runtime_error("projection failed");
    record.source += "!";
  };
  PrefetchedPoBatches batches(mapper, batch_units, project);
  Read out;
  for (;;) {
    PrefetchedPoBatches::Batch batch = batches.next();
    if (batch.read.error) {
      out.read_error = batch.read.error;
      return out;
    }
    if (batch.projection_error) {
      out.projection_error = batch.projection_error;
      return out;
    }
    if (batch.read.units.empty()) return out;
    if (!batch.projected)
      for (auto& unit : batch.read.units) project(unit.record, batch.codes);
    batches.read_ahead();
    for (auto& unit : batch.read.units) out.sources.push_back(unit.record.source);
    batches.recycle(std::move(batch.read.units));
  }
}

TEST(PrefetchedPoBatches, GivesEveryUnitOnceInOrderProjectedOnce) {
  for (int entries : {0, 1, 7, 8, 9, 100}) {
    const Read read = read_ahead(catalogue(entries), 8);
    ASSERT_FALSE(read.read_error);
    ASSERT_FALSE(read.projection_error);
    ASSERT_EQ(read.sources.size(), static_cast<std::size_t>(entries));
    for (int n = 0; n < entries; ++n) EXPECT_EQ(read.sources[n], "m" + std::to_string(n) + "!");
  }
}

TEST(PrefetchedPoBatches, AFailureInALaterBatchEndsTheRead) {
  const Read bad_line = read_ahead(catalogue(30, "msgid \"broken\n"), 8);
  ASSERT_TRUE(bad_line.read_error);
  EXPECT_EQ(bad_line.sources.size(), 24u);  // three whole batches before the failing one
  const Read bad_unit = read_ahead(catalogue(30), 8, 20);
  ASSERT_TRUE(bad_unit.projection_error);
  EXPECT_EQ(bad_unit.sources.size(), 16u);
}

}  // namespace
}  // namespace pavix::po
