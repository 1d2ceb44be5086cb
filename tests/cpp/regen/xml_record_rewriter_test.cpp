// The streaming XML record rewriter on its own: the tag scanner that locates records in the
// original's bytes, and whole passes whose record handler changes nothing or edits a record.
#include "regen/xml_record_rewriter.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "regen/xml_prolog.hpp"
#include "regen/xml_tag_scanner.hpp"

namespace pavix::regen::xml {
namespace {

struct TagCase {
  std::string_view bytes;
  std::string_view tag;  // the first tag found, as it stands in `bytes`
};

class NextTag : public ::testing::TestWithParam<TagCase> {};

TEST_P(NextTag, StepsOverEverythingButTags) {
  const auto tag = next_tag(GetParam().bytes, 0);
  ASSERT_TRUE(tag.has_value());
  EXPECT_EQ(GetParam().bytes.substr(tag->begin, tag->end - tag->begin), GetParam().tag);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, NextTag,
    ::testing::Values(TagCase{"<?xml version='1.0'?><!-- <b> --><!DOCTYPE a [<!ENTITY e '>]<c>'>"
                              "<!-- ]> ' --><?p <d>?>]><a x='>' y=\"/>\"/>",
                              "<a x='>' y=\"/>\"/>"},
                      TagCase{"text <![CDATA[ <b></b> ]]> </a>", "</a>"},
                      TagCase{"<!DOCTYPE a PUBLIC \"-//x>\" \"a.dtd\"><a>", "<a>"}));

TEST(NextTag, NoneWhenTheBytesEndFirst) {
  EXPECT_FALSE(next_tag("<!-- <a>", 0).has_value());
  EXPECT_FALSE(next_tag("<a x='>", 0).has_value());
  EXPECT_FALSE(next_tag("text only", 0).has_value());
}

TEST(DeclaredEncoding, NamesTheEncodingOfTheDeclaration) {
  EXPECT_EQ(declared_encoding("<?xml version=\"1.0\" encoding = 'ISO-8859-1'?><a/>"), "ISO-8859-1");
  EXPECT_EQ(declared_encoding("<?xml version=\"1.0\"?><a encoding='x'/>"), "utf-8");
  EXPECT_EQ(declared_encoding("\xEF\xBB\xBF<?xml version='1.0' encoding='latin1'?>"), "utf-8");
}

// Sets the text of every `seg` to "new" (a record without one is left alone); counts the
// records.
class SegmentHandler final : public RecordHandler {
 public:
  bool rewrite(Node& record, const NamespaceScope&) override {
    ++records;
    Node* segment = record.find_child("seg");
    if (segment == nullptr) return false;
    segment->children.clear();
    segment->append_text("new");
    segment->content_replaced = true;
    return true;
  }
  int records = 0;
};

std::string rewritten(std::string_view input, const RecordLimits& limits = {}) {
  const int descriptor = memfd_create("xml-record-rewriter-test", 0);
  EXPECT_GE(descriptor, 0);
  io::MemoryByteSource source(input);
  XmlOutput output(descriptor);
  SegmentHandler handler;
  try {
    rewrite_xml_records(source, output, "tu", handler, limits, {});
  } catch (...) {
    close(descriptor);
    throw;
  }
  std::string written(static_cast<std::size_t>(lseek(descriptor, 0, SEEK_END)), '\0');
  pread(descriptor, written.data(), written.size(), 0);
  close(descriptor);
  return written;
}

TEST(RewriteXmlRecords, CopiesAUtf8OriginalButTheEditedRecords) {
  const std::string_view prolog =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--a <tu>--><!DOCTYPE r [<!ENTITY e "
      "'&#60;x/>'>]>";
  const std::string_view kept = "<tu a='1' ><bpt i=\"1\">&lt;b&gt;</bpt>&e;<![CDATA[<&>]]></tu >";
  const std::string tail = " <e/><![CDATA[<&>]]>\r\n</r><!--z-->\n";
  const std::string input = std::string(prolog) + "<r x=\"1&#10;\">\n<tu><seg>old<b/></seg>" +
                            "<!--c--></tu>" + std::string(kept) + tail;
  EXPECT_EQ(rewritten(input), std::string(prolog) + "<r x=\"1&#10;\">\n<tu><seg>new</seg>" +
                                  "<!--c--></tu>" + std::string(kept) + tail);
  EXPECT_EQ(rewritten("\xEF\xBB\xBF" + input).substr(3), rewritten(input));
}

TEST(RewriteXmlRecords, WritesAnEncodedOriginalBackInItsEncoding) {
  // A declaration past the first MiB and a "<!DOCTYPE" in an earlier comment.
  const std::string padding(std::size_t{1} << 20, ' ');
  const std::string doctype = "<!DOCTYPE r [\n<!ENTITY e \"\xE9\">\n]>";
  const std::string head = "<?xml version='1.0' encoding='ISO-8859-1'?>\n<!-- <!DOCTYPE x> -->" +
                           padding + doctype + "<r>";
  EXPECT_EQ(rewritten(head + "<tu><seg>&e;</seg></tu>&e;\xE9</r>"),
            head + "<tu><seg>new</seg></tu>&e;\xE9</r>");
  // UTF-16 with its byte-order mark.
  const auto utf16le = [](std::string_view latin1) {
    std::string units = "\xFF\xFE";
    for (const char c : latin1) {
      units += c;
      units += '\0';
    }
    return units;
  };
  EXPECT_EQ(rewritten(utf16le("<r><tu><seg>x</seg></tu>\xE9</r>\n")),
            utf16le("<r><tu><seg>new</seg></tu>\xE9</r>\n"));
}

TEST(RewriteXmlRecords, ReencodesAnyOtherOriginalWithTheParsersDoctype) {
  // An encoding that is not copied byte for byte (several bytes a character).
  const std::string doctype = "<!DOCTYPE r [\n<!ENTITY e \"\x82\xA0\">\n]>";
  const std::string input = "<?xml version='1.0' encoding='Shift_JIS'?>\n<!-- <!DOCTYPE x> -->" +
                            doctype + "<r><tu><seg>&e;</seg></tu>&e;</r>";
  EXPECT_EQ(rewritten(input),
            "<?xml version='1.0' encoding='utf-8'?>\n<!-- <!DOCTYPE x> -->"
            "<!DOCTYPE r [\n<!ENTITY e \"\xE3\x81\x82\">\n]>\n"
            "<r><tu><seg>new</seg></tu>&e;</r>");
}

TEST(RewriteXmlRecords, LimitsAreStrictUpperBounds) {
  // Three nodes (tu, seg, comment) and six characters ("a", "b", "old", "c") in the record.
  const std::string_view input = "<r><tu a=\"b\"><seg>old</seg><!--c--></tu></r>";
  RecordLimits limits;
  limits.elements = 3;
  limits.characters = 6;
  EXPECT_NO_THROW(rewritten(input, limits));
  limits.elements = 2;
  EXPECT_THROW(rewritten(input, limits), ValueError);
  limits.elements = 3;
  limits.characters = 5;
  EXPECT_THROW(rewritten(input, limits), ValueError);
}

TEST(RewriteXmlRecords, MalformedMarkupIsAValueError) {
  EXPECT_THROW(rewritten("<r><tu></r>"), ValueError);
  EXPECT_THROW(rewritten("<tu/>"), ValueError);  // a record is never the root
}

}  // namespace
}  // namespace pavix::regen::xml
