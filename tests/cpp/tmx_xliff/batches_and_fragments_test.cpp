// Batches bounded by count and by estimated bytes with the hold-back rule, complex-unit
// fragments (wrapper, namespaces in scope, exact bytes, size limit), and the empty unit that
// completes while the reader opens.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "reader_harness.hpp"
#include "tmx_xliff/limits.hpp"
#include "xml/limits.hpp"

namespace pavix::tmx_xliff {
namespace {

using testing_support::read_document;
using testing_support::tmx;

// Builds a TMX document with ids u0, u1 and so on, so a test can check the order in which records
// come back. text_bytes counts the segment text alone; the markup around it comes on top.
std::string units_of_size(std::size_t count, std::size_t text_bytes) {
  std::string body;
  for (std::size_t i = 0; i < count; ++i) {
    body += "<tu tuid='u" + std::to_string(i) + "'><tuv xml:lang='en'><seg>" +
            std::string(text_bytes, 'x') + "</seg></tuv></tu>";
  }
  return "<tmx><header srclang='en'/><body>" + body + "</body></tmx>";
}

TEST(Batches, AreBoundedByCount) {
  // Ten units at four per batch leave a last batch of two. The harness leaves empty batches out,
  // so a final read that only reports the end of input would not show up in this list.
  const auto result = read_document(units_of_size(10, 1), tmx(), 4);
  EXPECT_EQ(result.batch_sizes, (std::vector<std::size_t>{4, 4, 2}));
}

TEST(Batches, AreBoundedByTheByteBudgetAndHoldTheNextRecordBack) {
  // 100 KiB units: the estimate passes 16 MiB before 256 records.
  const std::size_t unit_bytes = 100 * 1024;
  // 300 units of 100 KiB hold about 29.3 MiB of text, too much for one 16 MiB batch, so at least
  // two batches must come back.
  const auto result = read_document(units_of_size(300, unit_bytes), tmx(), 256);
  ASSERT_EQ(result.error, "");
  ASSERT_GE(result.batch_sizes.size(), 2u);
  // 256 is the count limit passed in, so a smaller first batch proves that the byte budget ended
  // it.
  EXPECT_LT(result.batch_sizes[0], 256u);
  // The sum shows that the record held back at a batch boundary is neither lost nor handed out
  // twice. The std::size_t{0} start value makes accumulate add in std::size_t; a plain 0 would
  // make it add in int.
  EXPECT_EQ(std::accumulate(result.batch_sizes.begin(), result.batch_sizes.end(), std::size_t{0}),
            300u);
  // The first batch stops at the last record that keeps the estimate within the budget.
  std::size_t total = 0;
  // result.records joins the batches in reading order, so the indexes below batch_sizes[0] are
  // exactly the first batch.
  for (std::size_t i = 0; i < result.batch_sizes[0]; ++i) {
    total += XmlRecordReader::estimate_size(result.records[i]);
  }
  EXPECT_LE(total, kBatchByteBudget);
  // Index batch_sizes[0] is the first record of the second batch, which exists because at least
  // two batches were asserted above. Adding it would have broken the budget, so the first batch
  // did not stop too early either.
  EXPECT_GT(total + XmlRecordReader::estimate_size(result.records[result.batch_sizes[0]]),
            kBatchByteBudget);
  // Consecutive ids across the boundaries show that a held-back record opens the next batch before
  // any later unit.
  for (std::size_t i = 0; i < 300; ++i) {
    EXPECT_EQ(result.records[i].unit_id, "u" + std::to_string(i));
  }
}

TEST(Batches, ARecordAboveTheBudgetComesAloneIntoAnEmptyBatch) {
  // The text of one unit alone is 10 bytes over the budget. An empty batch must take such a record
  // anyway, otherwise the reader could never move past it.
  const auto result = read_document(units_of_size(3, kBatchByteBudget + 10), tmx(), 256);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.batch_sizes, (std::vector<std::size_t>{1, 1, 1}));
}

TEST(Batches, RecordsBeforeAnErrorComeWithIt) {
  const std::string doc =
      "<tmx><header srclang='en'/><body><tu tuid='1'/><tu tuid='2'/><tu>&bad;</tu></body></tmx>";
  // The reader is driven directly here because read_document turns the error into text and does
  // not pass on end_of_input.
  auto reader = XmlRecordReader::open_bytes(doc, tmx());
  RecordBatch batch = reader->read_batch(256);
  EXPECT_EQ(batch.records.size(), 2u);
  // This must be an ASSERT: rethrow_exception below requires a non-null pointer, so the test has
  // to stop when no error was delivered.
  ASSERT_TRUE(batch.error);
  EXPECT_FALSE(batch.end_of_input);
  EXPECT_THROW(std::rethrow_exception(batch.error), ValueError);
}

TEST(Batches, ReadBufferShrinksBackAfterALargeNode) {
  // 5 << 20 is 5,242,880 bytes in a single CDATA section, followed by a tiny unit that has to be
  // read after the buffer was reduced again.
  const std::string doc = "<tmx><header srclang='en'/><body><tu><tuv xml:lang='en'><seg><![CDATA[" +
                          std::string(5 << 20, 'c') + "]]></seg></tuv></tu>" +
                          "<tu><tuv xml:lang='en'><seg>small</seg></tuv></tu></body></tmx>";
  auto reader = XmlRecordReader::open_bytes(doc, tmx());
  EXPECT_EQ(reader->read_batch(1).records.size(), 1u);
  // Measured between the two reads: the size must be back to the constant once the large record is
  // handed out, not only at the end of the document.
  EXPECT_EQ(reader->read_buffer_bytes(), xml::kReadBufferBytes);
  // Shrinking must not drop input that follows the large node, so the next unit still has to
  // arrive whole.
  EXPECT_EQ(reader->read_batch(1).records.at(0).source, "small");
}

TEST(EmptyUnits, AUnitCompletedWhileOpeningIsHandedOutFirst) {
  // Neither document has a header, so the reader meets a unit while it is still looking for one.
  // The second document has no further unit, which covers the case where the early record is also
  // the last.
  for (const char* doc : {"<tmx><body><tu tuid='first'/><tu tuid='second'/></body></tmx>",
                          "<tmx><body><tu tuid='first'/></body></tmx>"}) {
    const auto result = read_document(doc, tmx(), 1);
    ASSERT_EQ(result.error, "");
    // Indexing an empty vector is undefined, so the test stops here if the early record was lost.
    ASSERT_FALSE(result.records.empty());
    EXPECT_EQ(result.records[0].unit_id, "first");
  }
  // A unit with no id and no content still counts as a record: three in, three out.
  EXPECT_EQ(read_document("<tmx><body><tu/><tu/><tu/></body></tmx>", tmx()).records.size(), 3u);
}

TEST(Fragments, WrapTheUnitBytesWithTheNamespacesInScope) {
  // The line break, the single quotes and the undecoded &amp; are there to show that the unit is
  // copied as written and not serialised again.
  const std::string unit =
      "<x:tu creationid='me'>\n  <x:tuv xml:lang='en'><x:seg>a&amp;b</x:seg></x:tuv></x:tu>";
  // The prefixes closed and gone belong to elements that end before the unit, so they must not
  // reach the wrapper. The value of q holds a bare double quote, which is legal between single
  // quotes but has to become &quot; in the wrapper, whose attributes use double quotes.
  const std::string doc =
      "<x:tmx xmlns='urn:default' xmlns:x='urn:x'><x:header xmlns:closed='urn:closed'>"
      "<x:note xmlns:gone='urn:gone'/></x:header><x:body xmlns:q='a\"b&lt;c&amp;d'>" +
      unit + "</x:body></x:tmx>";
  const auto result = read_document(doc, tmx());
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.records.at(0).fragment,
            "<pavix-fragment xmlns=\"urn:default\" xmlns:x=\"urn:x\" "
            "xmlns:q=\"a&quot;b&lt;c&amp;d\">" +
                unit + "</pavix-fragment>");
}

TEST(Fragments, InnerDeclarationTakesThePlaceOfTheOuterOne) {
  // The inner urn:3 replaces urn:1 in the slot of prefix a, so a still comes before b. The
  // attribute a:x makes the unit complex, which is what gives it a fragment.
  const std::string doc =
      "<tmx xmlns:a='urn:1' xmlns:b='urn:2'><body xmlns:a='urn:3'><tu a:x='1'/></body></tmx>";
  EXPECT_EQ(read_document(doc, tmx()).records.at(0).fragment,
            "<pavix-fragment xmlns:a=\"urn:3\" xmlns:b=\"urn:2\"><tu a:x='1'/></pavix-fragment>");
}

// Units in a row each carry the declarations in scope at their own place, however the scope
// changed between them (a unit's own declarations, an element that opened or closed, another
// value for the same prefix).
TEST(Fragments, EachUnitCarriesItsOwnScope) {
  // The note makes each unit complex. The second unit must not inherit u from the first, the
  // fourth must see urn:g2 and not urn:g1, and the fifth must see no g, since its own g element
  // declares nothing.
  const std::string doc =
      "<tmx xmlns:a='urn:1'><body>"
      "<tu xmlns:u='urn:u'><note/></tu>"
      "<tu><note/></tu>"
      "<g xmlns:g='urn:g1'><tu><note/></tu></g>"
      "<g xmlns:g='urn:g2'><tu><note/></tu></g>"
      "<g><tu><note/></tu></g>"
      "</body></tmx>";
  const auto result = read_document(doc, tmx());
  ASSERT_EQ(result.error, "");
  const std::string heads[] = {
      "<pavix-fragment xmlns:a=\"urn:1\" xmlns:u=\"urn:u\"><tu xmlns:u='urn:u'>",
      "<pavix-fragment xmlns:a=\"urn:1\"><tu>",
      "<pavix-fragment xmlns:a=\"urn:1\" xmlns:g=\"urn:g1\"><tu>",
      "<pavix-fragment xmlns:a=\"urn:1\" xmlns:g=\"urn:g2\"><tu>",
      "<pavix-fragment xmlns:a=\"urn:1\"><tu>",
  };
  // The loop below indexes both sequences by the same number, so the counts must agree first.
  ASSERT_EQ(result.records.size(), std::size(heads));
  for (std::size_t i = 0; i < std::size(heads); ++i) {
    EXPECT_EQ(result.records[i].fragment, heads[i] + "<note/></tu></pavix-fragment>") << i;
  }
}

TEST(Fragments, WithoutDeclarationsTheWrapperIsBare) {
  const std::string doc = "<tmx><body><tu><note>n</note></tu></body></tmx>";
  EXPECT_EQ(read_document(doc, tmx()).records.at(0).fragment,
            "<pavix-fragment><tu><note>n</note></tu></pavix-fragment>");
}

// The limit applies to the bytes of the unit itself; the wrapper is not counted.
TEST(Fragments, ComplexUnitLimitIsInclusive) {
  const std::string head = "<tu><note>";
  const std::string tail = "</note></tu>";
  // Pads the note so that the unit is exactly unit_bytes long. Head and tail take 10 + 12 = 22
  // bytes, and a smaller argument would wrap the unsigned subtraction around.
  auto document = [&](std::size_t unit_bytes) {
    return "<tmx><body>" + head + std::string(unit_bytes - head.size() - tail.size(), 'n') + tail +
           "</body></tmx>";
  };
  const auto at_limit = read_document(document(kMaxComplexUnitBytes), tmx());
  ASSERT_EQ(at_limit.error, "");
  // The bare wrapper adds 16 + 17 = 33 bytes on top of the largest unit allowed.
  EXPECT_EQ(at_limit.records.at(0).fragment->size(),
            kMaxComplexUnitBytes + std::string("<pavix-fragment></pavix-fragment>").size());
  EXPECT_EQ(read_document(document(kMaxComplexUnitBytes + 1), tmx()).error,
            "complex translation unit exceeds the 67108864-byte limit");
}

std::string utf16le(const std::string& ascii_and_two_byte) {
  // Little-endian UTF-16 of a UTF-8 text holding at most two-byte sequences.
  std::string out = "\xFF\xFE";
  // A lead byte of 0xC0 or above also consumes the byte after it. For C5 82 that gives (0x05 << 6)
  // | 0x02 = 0x142, written as 42 01.
  for (std::size_t i = 0; i < ascii_and_two_byte.size(); ++i) {
    unsigned c = static_cast<unsigned char>(ascii_and_two_byte[i]);
    if (c >= 0xC0)
      c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(ascii_and_two_byte[++i]) & 0x3F);
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

TEST(Fragments, OfATranscodedDocumentAreUtf8) {
  // The attribute a makes the unit complex, so that a fragment is kept to compare.
  const std::string unit =
      "<tu a='1'><tuv xml:lang='pl'><seg>Zaż\xC3\xB3\xC5\x82\xC4\x87</seg></tuv></tu>";
  const std::string utf8 =
      "<?xml version='1.0' encoding='UTF-16'?><tmx><body>" + unit + "</body></tmx>";
  const auto result = read_document(utf16le(utf8), tmx());
  ASSERT_EQ(result.error, "");
  // The input was UTF-16, yet the fragment must equal the UTF-8 spelling of the unit.
  EXPECT_EQ(result.records.at(0).fragment, "<pavix-fragment>" + unit + "</pavix-fragment>");
  EXPECT_EQ(result.records.at(0).source, "Zaż\xC3\xB3\xC5\x82\xC4\x87");
}

}  // namespace
}  // namespace pavix::tmx_xliff
