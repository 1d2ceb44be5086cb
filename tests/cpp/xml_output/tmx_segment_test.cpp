// TMX segments on the records themselves: pair numbers in code order, nested `hi` pairs,
// stored elements and the errors of broken pairs.
#include <gtest/gtest.h>

#include "pavix/common/errors.hpp"
#include "unit/tag_kind.hpp"
#include "xml_output/tmx_document.hpp"

namespace pavix::xml_output {
namespace {

using unit::SegmentPart;
using unit::TagMapEntry;

// Builds one tag-map entry. The id repeats the map key it is stored under. Leaving out the pair
// makes a code pair by nesting, and leaving out the name gives numbered `bpt`/`ept` output instead
// of a native `hi` or `sub` element.
TagMapEntry code(std::string id, std::string_view kind, std::int64_t order,
                 std::optional<std::string> pair = std::nullopt,
                 std::optional<std::string> name = std::nullopt) {
  TagMapEntry entry;
  entry.id = std::move(id);
  entry.kind = unit::parse_tag_kind(kind);
  entry.order = order;
  entry.pair_id = std::move(pair);
  entry.original_name = std::move(name);
  return entry;
}

// The two values open the error text, as in "TMX unit 'u'", which the last test matches in full.
const Label kLabel{"TMX", "u"};

// The pair "early" opens at order 2 and gets number 0; "late" opens at order 5 and gets 1, though
// its codes come first in the parts. A close repeats the number of its open.
TEST(TmxSegment, PairsAreNumberedByOrderWhateverTheirPlaceInTheParts) {
  const unit::TagMap tag_map = {{"a", code("a", "b.open", 5, "late")},
                                {"b", code("b", "b.close", 6, "late")},
                                {"c", code("c", "i.open", 2, "early")},
                                {"d", code("d", "i.close", 3, "early")}};
  const unit::SegmentParts parts = {SegmentPart::reference("a"), SegmentPart::reference("b"),
                                    SegmentPart::reference("c"), SegmentPart::reference("d")};
  // The plain text is empty because the parts hold references only; the two must agree for the
  // codes to be written.
  EXPECT_EQ(tmx_segment("", parts, tag_map, kLabel),
            "<seg><bpt i=\"1\" type=\"b.open\">&lt;pavix id=&quot;late&quot;&gt;</bpt>"
            "<ept i=\"1\">&lt;/pavix&gt;</ept>"
            "<bpt i=\"0\" type=\"i.open\">&lt;pavix id=&quot;early&quot;&gt;</bpt>"
            "<ept i=\"0\">&lt;/pavix&gt;</ept></seg>");
}

TEST(TmxSegment, HiPairsNestAndMustCloseInOrder) {
  const unit::TagMap tag_map = {{"o", code("o", "b.open", 0, "p", "hi")},
                                {"c", code("c", "b.close", 1, "p", "hi")},
                                {"x", code("x", "b.close", 2, "q", "hi")}};
  EXPECT_EQ(
      tmx_segment("abc",
                  {SegmentPart::text("a"), SegmentPart::reference("o"), SegmentPart::text("b"),
                   SegmentPart::reference("c"), SegmentPart::text("c")},
                  tag_map, kLabel),
      "<seg>a<hi>b</hi>c</seg>");
  // The close belongs to pair "q" while the open `hi` belongs to "p", so the shared name is not
  // enough to match them.
  EXPECT_THROW(
      tmx_segment("", {SegmentPart::reference("o"), SegmentPart::reference("x")}, tag_map, kLabel),
      ValueError);
  // An open `hi` with no close before the end of the parts is an error too.
  EXPECT_THROW(tmx_segment("", {SegmentPart::reference("o")}, tag_map, kLabel), ValueError);
}

TEST(TmxSegment, ContainersWithoutAPairIdPairByNesting) {
  // An XLIFF mrk or sub read without an id: each close pairs with the last open still open.
  const unit::TagMap tag_map = {{"o1", code("o1", "b.open", 0)},
                                {"o2", code("o2", "i.open", 1)},
                                {"c2", code("c2", "i.close", 2)},
                                {"c1", code("c1", "b.close", 3)},
                                {"s", code("s", "custom.open", 4, std::nullopt, "sub")},
                                {"e", code("e", "custom.close", 5, std::nullopt, "sub")}};
  const unit::SegmentParts parts = {
      SegmentPart::reference("o1"), SegmentPart::text("x"),       SegmentPart::reference("o2"),
      SegmentPart::text("y"),       SegmentPart::reference("c2"), SegmentPart::reference("c1"),
      SegmentPart::reference("s"),  SegmentPart::text("z"),       SegmentPart::reference("e")};
  // With no pair id, the opening code's own id goes into the placeholder. The close c2 takes
  // number 1 from o2, the innermost open, then c1 takes 0 from o1.
  EXPECT_EQ(tmx_segment("xyz", parts, tag_map, kLabel),
            "<seg><bpt i=\"0\" type=\"b.open\">&lt;pavix id=&quot;o1&quot;&gt;</bpt>x"
            "<bpt i=\"1\" type=\"i.open\">&lt;pavix id=&quot;o2&quot;&gt;</bpt>y"
            "<ept i=\"1\">&lt;/pavix&gt;</ept><ept i=\"0\">&lt;/pavix&gt;</ept>"
            "<sub>z</sub></seg>");
}

TEST(TmxSegment, StaleOrEmptyPartsGiveThePlainText) {
  const unit::TagMap tag_map = {{"x", code("x", "br.standalone", 0)}};
  EXPECT_EQ(tmx_segment("a<b", {}, tag_map, kLabel), "<seg>a&lt;b</seg>");
  // The parts spell "ab" but the text is "abc", so the parts are dropped together with their code
  // x, and the text wins.
  EXPECT_EQ(
      tmx_segment("abc", {SegmentPart::text("ab"), SegmentPart::reference("x")}, tag_map, kLabel),
      "<seg>abc</seg>");
}

TEST(TmxSegment, IllegalCharactersNameTheUnit) {
  try {
    tmx_segment("a\x01", {}, {}, kLabel);
    // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
    FAIL();
  } catch (const ValueError& error) {
    EXPECT_EQ(std::string(error.what()),
              "TMX unit 'u' contains U+0001, which is not permitted in XML 1.0");
  }
}

}  // namespace
}  // namespace pavix::xml_output
