// The streaming XML record rewriter on its own: the prolog scan for the document type
// declaration, and a whole pass whose record handler changes nothing or edits one record.
#include "regen/xml_record_rewriter.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "regen/xml_prolog.hpp"

namespace pavix::regen::xml {
namespace {

struct DoctypeCase {
  std::string_view head;
  std::string_view doctype;
};

class FindDoctype : public ::testing::TestWithParam<DoctypeCase> {};

TEST_P(FindDoctype, TakesTheDeclarationVerbatim) {
  EXPECT_EQ(find_doctype(GetParam().head), GetParam().doctype);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, FindDoctype,
    ::testing::Values(
        DoctypeCase{"<?xml version='1.0'?><!-- c --><!DOCTYPE a [<!ENTITY e '>]'>]><a/>",
                    "<!DOCTYPE a [<!ENTITY e '>]'>]>"},
        DoctypeCase{"<!DOCTYPE a PUBLIC \"-//x>\" \"a.dtd\"><a/>",
                    "<!DOCTYPE a PUBLIC \"-//x>\" \"a.dtd\">"},
        // Only declarations, comments and processing instructions may come before it.
        DoctypeCase{"<a><!DOCTYPE b></a>", ""},
        // Cut off before its end: none.
        DoctypeCase{"<!DOCTYPE a [<!ENTITY e 'x'>", ""}, DoctypeCase{"<a/>", ""}));

TEST(DeclaredEncoding, NamesTheEncodingOfTheDeclaration) {
  EXPECT_EQ(declared_encoding("<?xml version=\"1.0\" encoding = 'ISO-8859-1'?><a/>"), "ISO-8859-1");
  EXPECT_EQ(declared_encoding("<?xml version=\"1.0\"?><a encoding='x'/>"), "utf-8");
  EXPECT_EQ(declared_encoding("\xEF\xBB\xBF<?xml version='1.0' encoding='latin1'?>"), "utf-8");
}

// Sets the text of every `seg` to "new"; counts the records.
class SegmentHandler final : public RecordHandler {
 public:
  void rewrite(Node& record, const NamespaceScope&) override {
    ++records;
    if (Node* segment = record.find_child("seg")) {
      segment->children.clear();
      segment->append_text("new");
    }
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

TEST(RewriteXmlRecords, CopiesAroundRecordsAndWritesThemEdited) {
  EXPECT_EQ(rewritten("<?xml version=\"1.0\"?>\n<!--a--><r x=\"1&#10;\">\n"
                      "<tu><seg>old<b/></seg><!--c--></tu> <e/><![CDATA[<&>]]>\r\n</r><!--z-->"),
            "<?xml version='1.0' encoding='utf-8'?>\n<!--a--><r x=\"1&#10;\">\n"
            "<tu><seg>new</seg><!--c--></tu> <e></e>&lt;&amp;&gt;\n</r><!--z-->");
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
