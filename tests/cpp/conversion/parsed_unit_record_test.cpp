// Header values and unit records a whole-file load takes from the full unit parsers.
#include <gtest/gtest.h>

#include "conversion/parsed_unit_record.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::conversion {
namespace {

// Runs four helpers on small hand-built inputs. The two header helpers change the header in place,
// and their tests compare the whole pair list, so order and duplicates count as well as values.
// The other two tests cover input with no valid result: one helper returns no record, the other
// throws.
TEST(AddAbsentExtensions, TheReadersValueStaysAndALaterNoteWins) {
  unit::DocumentHeader header;
  header.extensions = {{"xliff_version", "1.2"}};
  // "9" is dropped because the header already has that key; the repeated new key ends as one entry
  // with its last value.
  add_absent_extensions(
      header, {{"xliff_version", "9"}, {"po_header_flags", "a"}, {"po_header_flags", "fuzzy"}});
  const unit::StringPairs expected = {{"xliff_version", "1.2"}, {"po_header_flags", "fuzzy"}};
  EXPECT_EQ(header.extensions, expected);
}

TEST(AddPoHeaderAliases, PropertiesAreAlsoStoredUnderTheirPoNames) {
  unit::DocumentHeader header;
  header.extensions = {{"property.x_po_header_flags", "fuzzy"}, {"property.other", "x"}};
  add_po_header_aliases(header);
  const unit::StringPairs expected = {{"property.x_po_header_flags", "fuzzy"},
                                      {"property.other", "x"},
                                      {"po_header_flags", "fuzzy"}};
  EXPECT_EQ(header.extensions, expected);
}

tmx::UnitValues counted_unit(const std::string& digits) {
  tmx::UnitValues unit;
  unit.has_properties = true;
  unit.properties.empty = false;
  unit.properties.meta.usage_count = digits;
  return unit;
}

TEST(TmxUnitRecord, ACountBeyond64BitsIsNoRecord) {
  const auto fits = tmx_unit_record(counted_unit("9223372036854775807"), "");
  ASSERT_TRUE(fits.has_value());
  EXPECT_EQ(fits->meta.usage_count, INT64_MAX);
  // One more than 2^63 - 1 gives an empty result rather than a wrapped or clamped count.
  EXPECT_FALSE(tmx_unit_record(counted_unit("9223372036854775808"), "").has_value());
}

TEST(TagMapOf, ACodeTypeOutsideTheTieTypesIsAValueError) {
  inline_codes::SegmentContent content;
  content.codes.push_back({.id = "c0", .type = "custom.open"});
  EXPECT_EQ(tag_map_of(content).front().first, "c0");
  // One unknown type fails the whole call, though c0 alone was accepted just above.
  content.codes.push_back({.id = "c1", .type = "no.such"});
  EXPECT_THROW(tag_map_of(content), ValueError);
}

}  // namespace
}  // namespace pavix::conversion
