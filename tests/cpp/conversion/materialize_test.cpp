// A TMX or XLIFF record as the unit of a materialised document.
#include <gtest/gtest.h>

#include "conversion/materialize.hpp"

namespace pavix::conversion {
namespace {

// Passes one small record through unit_record_of and compares the resulting unit's extensions,
// status and targets. The builder's record already carries a domain and a unit_id extension, so a
// test can tell a replaced value from a kept one. Each test works on its own copy.
tmx_xliff::NativeXmlRecord record_with_domain() {
  tmx_xliff::NativeXmlRecord record;
  record.unit_id = "u#2";
  record.source = "s";
  record.status = "reviewed";
  record.extensions = {{"domain", "file"}, {"unit_id", "u"}};
  return record;
}

std::string extension(const unit::UnitRecord& unit, const std::string& key) {
  for (const auto& [k, v] : unit.extensions) {
    if (k == key) return v;
  }
  return "<none>";
}

TEST(UnitRecordOf, DomainReplacesTheFilesValueOnlyWhenNotEmpty) {
  EXPECT_EQ(extension(unit_record_of(record_with_domain(), false, "docs"), "domain"), "docs");
  // An empty domain counts as no domain, so the record's own "file" stays.
  EXPECT_EQ(extension(unit_record_of(record_with_domain(), false, ""), "domain"), "file");
  EXPECT_EQ(extension(unit_record_of(record_with_domain(), false, std::nullopt), "domain"), "file");
  const unit::UnitRecord unit = unit_record_of(record_with_domain(), false, std::nullopt);
  EXPECT_EQ(extension(unit, "unit_id"), "u");
  EXPECT_EQ(unit.status, unit::NativeStatus::Reviewed);
}

TEST(UnitRecordOf, XliffWithSeveralTargetsKeepsThemAll) {
  tmx_xliff::NativeXmlRecord record = record_with_domain();
  record.targets = {{"de", "d"}, {"fr", ""}};
  record.target = "legacy";
  const unit::UnitRecord unit = unit_record_of(std::move(record), true, std::nullopt);
  ASSERT_EQ(unit.targets.size(), 2u);
  EXPECT_EQ(unit.target, "legacy");
  EXPECT_EQ(unit.targets[0].text, "d");
  // An empty target text arrives as no text, yet its entry stays, which keeps the count at 2.
  EXPECT_FALSE(unit.targets[1].text);
}

}  // namespace
}  // namespace pavix::conversion
