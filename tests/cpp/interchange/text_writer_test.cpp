// The canonical interchange text: exact layout of headers and unit blocks, the line limit,
// output failures, and the file writer's promise that a failure leaves no partial file and
// an existing file untouched. Read-back equality is checked through the reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interchange/file_reader.hpp"
#include "interchange/file_writer.hpp"
#include "interchange/text_writer.hpp"

namespace pavix::interchange {
namespace {

using namespace unit;

// A buffer built without a descriptor collects the text in memory. On failure the formatted
// message is returned in place of the text, so one string comparison serves both the layout tests
// and the error tests.
std::string header_text(const DocumentHeader& header) {
  OutputBuffer out;
  auto failed = write_interchange_header(out, header);
  return failed ? failure::format_writer_error(*failed) : out.memory();
}

std::string unit_text(const UnitRecord& unit, std::string_view id = "u") {
  OutputBuffer out;
  auto failed = write_unit_block(out, id, unit);
  return failed ? failure::format_writer_error(*failed) : out.memory();
}

// Only id and kind are set. Order and attributes stay at their defaults, which the writer leaves
// out of the block.
TagMapEntry tie(std::string id) {
  TagMapEntry entry;
  entry.id = std::move(id);
  entry.kind = parse_tag_kind("b.open");
  return entry;
}

struct LayoutCase {
  const char* name;
  UnitRecord unit;
  std::string expected;
};

UnitRecord with_source(std::string source) {
  UnitRecord unit;
  unit.source = std::move(source);
  return unit;
}

// Each expected text begins with an empty line because the unit block itself writes the newline
// that separates it from whatever stands before it.
std::vector<LayoutCase> layout_cases() {
  std::vector<LayoutCase> cases;
  cases.push_back({"source_only", with_source("s"), "\nunit \"u\" {\n  source = \"s\"\n}\n"});
  cases.push_back(
      {"escapes", with_source(std::string("a\t\"\x01\x7F\xC3\xA9\x1B\\\b\f\n\r", 13)),
       "\nunit \"u\" {\n  source = \"a\\t\\\"\\u0001\x7F\xC3\xA9\\u001b\\\\\\b\\f\\n\\r\"\n}\n"});
  {
    UnitRecord unit = with_source("s");
    TagMapEntry plain = tie("1");
    TagMapEntry ordered = tie("2");
    // Setting order and attributes on the second entry only shows that both lines are optional,
    // and that attributes are written before order.
    ordered.order = -3;
    ordered.attributes = {{"k", "v"}};
    unit.tags.emplace();
    unit.tags->source_tag_map = {{"a", plain}, {"b", ordered}};
    cases.push_back({"tag_entries", unit,
                     "\nunit \"u\" {\n  source = \"s\"\n  tags {\n    source_tag \"a\" {\n"
                     "      id = \"1\"\n      type = b.open\n    }\n    source_tag \"b\" {\n"
                     "      id = \"2\"\n      type = b.open\n      attribute \"k\" = \"v\"\n"
                     "      order = -3\n    }\n  }\n}\n"});
  }
  {
    UnitRecord unit = with_source("s");
    // An engaged but empty tags member still produces a block. Without it the read-back comparison
    // could not tell an empty tags member from an absent one.
    unit.tags.emplace();
    cases.push_back({"empty_tags", unit, "\nunit \"u\" {\n  source = \"s\"\n  tags {\n  }\n}\n"});
  }
  {
    UnitRecord unit = with_source("s");
    unit.targets.resize(2);
    // The de entry has no text and gets no text line, whereas fr has an empty text and gets `text
    // = ""`. The two states must stay distinct for the record to read back equal.
    unit.targets[0].locale = "de";
    unit.targets[1].locale = "fr";
    unit.targets[1].text = "";
    unit.targets[1].status = NativeStatus::Reviewed;
    // The origin is present but has no fields, so it is written as an empty origin block, by the
    // same rule as empty tags.
    unit.targets[1].comments.push_back(CommentRecord{"note", {}, OriginRecord{}, {}, {}});
    unit.targets[1].tags.emplace();
    unit.targets[1].tags->tag_map = {{"1", tie("1")}};
    // The unit's status is written last, after meta, whatever order the members are assigned in
    // here.
    unit.status = NativeStatus::New;
    unit.meta.extensions = {{"m", "1"}};
    cases.push_back(
        {"targets_in_order", unit,
         "\nunit \"u\" {\n  source = \"s\"\n  target \"de\" {\n  }\n  target \"fr\" {\n"
         "    text = \"\"\n    status = reviewed\n    tags {\n      tag \"1\" {\n        id = "
         "\"1\"\n"
         "        type = b.open\n      }\n    }\n    comment {\n      context = \"note\"\n"
         "      origin {\n      }\n    }\n  }\n  meta {\n    extension \"m\" = \"1\"\n  }\n"
         "  status = new\n}\n"});
  }
  return cases;
}

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, IsCanonicalAndReadsBack) {
  const std::string text = unit_text(GetParam().unit);
  EXPECT_EQ(text, GetParam().expected);
  // The reader opens a whole document, so a minimal header goes in front of the block.
  const std::string file = header_text({.source_locale = "en"}) + text;
  const int fd = memfd_create("round", MFD_CLOEXEC);
  // Writing leaves the file offset at the end. The seek that follows puts it back to 0, so that
  // the reader starts at the header.
  ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  ::lseek(fd, 0, SEEK_SET);
  auto opened = InterchangeFileReader::open_descriptor(fd);
  // Alternative 0 holds the reader. The assertion has to come before std::get<0>, which would
  // throw on the error alternative.
  ASSERT_EQ(opened.index(), 0u);
  UnitRead read = std::get<0>(opened)->next_unit();
  ASSERT_TRUE(std::holds_alternative<IdentifiedUnit>(read));
  EXPECT_EQ(std::get<IdentifiedUnit>(read).first, "u");
  EXPECT_EQ(std::get<IdentifiedUnit>(read).second, GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(Writer, Layout, testing::ValuesIn(layout_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Writer, HeaderLeavesDefaultsOut) {
  EXPECT_EQ(header_text({.source_locale = "en"}),
            "@pavix 1\ndocument {\n  source_locale = \"en\"\n}\n");
  // The fields are initialized by position, so reordering the header's members would silently move
  // these values to other fields. The expected text lists them in the same order.
  DocumentHeader full{"en", "de", {"de", "fr"}, "0.2", "o", "t", "en", "de", {"x"}, {{"k", "v"}}};
  EXPECT_EQ(header_text(full),
            "@pavix 1\ndocument {\n  source_locale = \"en\"\n  target_locale = \"de\"\n"
            "  target_locales = [\"de\", \"fr\"]\n  format_version = \"0.2\"\n"
            "  export_origin = \"o\"\n  export_timestamp = \"t\"\n  source_language = \"en\"\n"
            "  target_language = \"de\"\n  target_languages = [\"x\"]\n"
            "  extension \"k\" = \"v\"\n}\n");
}

// The limit applies to one line without its newline. At the limit the whole block is 1048591
// bytes: 12 for the empty line and the opening line, 1048576 for the source line, 1 for its
// newline and 2 for the closing line.
TEST(Writer, LineLimitIsExact) {
  // "  source = " + quotes: 13 bytes around the text.
  EXPECT_EQ(unit_text(with_source(std::string(1048576 - 13, 'x'))).size(), 1048591u);
  // One more character gives 1048576 - 12 + 13 = 1048577 bytes, the smallest length that is
  // refused. In the escape case below, 174761 characters take 6 bytes each, and 1048566 + 13 =
  // 1048579.
  EXPECT_EQ(unit_text(with_source(std::string(1048576 - 12, 'x'))),
            "canonical line is 1048577 bytes; maximum is 1048576 bytes");
  // Escapes count with their written length.
  EXPECT_EQ(unit_text(with_source(std::string(174761, '\x01'))),
            "canonical line is 1048579 bytes; maximum is 1048576 bytes");
}

TEST(Writer, FullDeviceIsAnIoError) {
  // Linux lets /dev/full be opened for writing, but every write to it fails with ENOSPC.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  OutputBuffer out(fd);
  std::optional<failure::WriterError> failed;
  // Output is buffered, so the first units may succeed before anything reaches the device. The
  // loop stops at the first reported error.
  for (int i = 0; i < 100 && !failed; ++i)
    failed = write_unit_block(out, "u", with_source(std::string(1000, 'x')));
  // If the buffer took all the units, flush forces the write, and the error is then read from the
  // buffer itself.
  if (!failed) {
    out.flush();
    ASSERT_TRUE(out.error());
    failed = *out.error();
  }
  ::close(fd);
  ASSERT_TRUE(std::holds_alternative<failure::IoError>(*failed));
  EXPECT_EQ(std::get<failure::IoError>(*failed).error_number, ENOSPC);
}

// Each test starts with an existing file at the target path, so both an untouched target and a
// replaced one can be recognized by content.
class FileWriter : public testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test name keep test processes running side by side out of each
    // other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("interchange-writer-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "out.pavix").string();
    std::ofstream(path_) << "old content";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string content() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A count of 1 means that only out.pavix is there, so a leftover temporary file would show up as
  // 2.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(FileWriter, RefusedHeaderNeverTouchesTheFileSystem) {
  DocumentHeader repeated{.source_locale = "en", .extensions = {{"k", "1"}, {"k", "2"}}};
  auto opened = InterchangeFileWriter::open(path_, repeated);
  ASSERT_EQ(opened.index(), 1u);
  EXPECT_EQ(failure::format_writer_error(std::get<1>(opened)),
            "duplicate key \"k\" in document.extensions");
  // The value alone fills the limit, so the field name and the quotes push the line over it.
  DocumentHeader long_line{.source_locale = std::string(1048576, 'x')};
  EXPECT_EQ(InterchangeFileWriter::open(path_, long_line).index(), 1u);
  EXPECT_EQ(content(), "old content");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileWriter, FailedWriteLeavesTheOldFileAndNoTemporary) {
  auto opened = InterchangeFileWriter::open(path_, {.source_locale = "en"});
  ASSERT_EQ(opened.index(), 0u);
  // The reference points into `opened`, which has to outlive every use of the writer.
  auto& writer = *std::get<0>(opened);
  EXPECT_FALSE(writer.write("u1", with_source("a")));
  // An empty result means success. Repeating u1 is refused and also aborts the writer, so the
  // later write of the new ID u2 reports the state instead of being accepted.
  auto failed = writer.write("u1", with_source("b"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failure::format_writer_error(*failed), "duplicate key \"u1\" in document.units");
  EXPECT_TRUE(writer.is_aborted());
  auto again = writer.write("u2", with_source("c"));
  ASSERT_TRUE(again);
  EXPECT_EQ(failure::format_writer_error(*again), "cannot write a unit while writer is aborted");
  EXPECT_EQ(content(), "old content");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileWriter, RepeatedKeyInsideAUnitNamesItsPath) {
  auto opened = InterchangeFileWriter::open(path_, {.source_locale = "en"});
  auto& writer = *std::get<0>(opened);
  UnitRecord unit = with_source("s");
  unit.targets.resize(2);
  unit.targets[0].locale = unit.targets[1].locale = "de";
  // The quote in the unit ID is escaped in the reported path, which keeps the quoted ID
  // unambiguous.
  auto failed = writer.write("u\"1", unit);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failure::format_writer_error(*failed),
            "duplicate key \"de\" in unit \"u\\\"1\".targets");
  EXPECT_EQ(content(), "old content");
}

TEST_F(FileWriter, CloseReplacesTheFile) {
  auto opened = InterchangeFileWriter::open(path_, {.source_locale = "en"});
  auto& writer = *std::get<0>(opened);
  EXPECT_FALSE(writer.write("u", with_source("s")));
  EXPECT_EQ(content(), "old content");  // nothing at the target before close
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(writer.is_closed());
  EXPECT_EQ(content(), header_text({.source_locale = "en"}) + unit_text(with_source("s")));
  // Once closed, a further close or abort reports no error and adds no file to the directory.
  EXPECT_FALSE(writer.close());
  EXPECT_FALSE(writer.abort());
  EXPECT_EQ(entries(), 1u);
}

// A finished writer holds the whole output, synced, in a file without a name: the target and
// the folder are as they were until close publishes it, or abort drops it.
TEST_F(FileWriter, FinishedOutputWaitsForCloseOrAbort) {
  const std::string expected = header_text({.source_locale = "en"}) + unit_text(with_source("s"));
  for (const bool publish : {true, false}) {
    auto opened = InterchangeFileWriter::open(path_, {.source_locale = "en"});
    auto& writer = *std::get<0>(opened);
    EXPECT_FALSE(writer.write("u", with_source("s")));
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.is_finished());
    EXPECT_EQ(content(), "old content");
    EXPECT_EQ(entries(), 1u);
    if (publish) {
      EXPECT_FALSE(writer.close());
      EXPECT_EQ(content(), expected);
      // The close has replaced the target, so the old content is put back for the abort pass,
      // which expects to find it.
      std::ofstream(path_) << "old content";
    } else {
      EXPECT_FALSE(writer.abort());
      EXPECT_EQ(content(), "old content");
    }
    EXPECT_EQ(entries(), 1u);
  }
  auto opened = InterchangeFileWriter::open(path_, {.source_locale = "en"});
  auto& writer = *std::get<0>(opened);
  EXPECT_FALSE(writer.finish());
  // Finishing ends the input: a late write is refused and aborts the writer, so the finished
  // output never reaches the target.
  auto late = writer.write("u", with_source("s"));
  ASSERT_TRUE(late);
  EXPECT_EQ(failure::format_writer_error(*late), "cannot write a unit while writer is finished");
  EXPECT_TRUE(writer.is_aborted());
  EXPECT_EQ(content(), "old content");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace pavix::interchange
