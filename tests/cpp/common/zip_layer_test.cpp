// The shared ZIP layer: what a writer puts in comes back out of the reader, raw copies keep a
// member's stored form, and members whose bytes disagree with their declared size or CRC-32
// fail instead of being handed out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/zip/archive.hpp"
#include "pavix/zip/limits.hpp"
#include "pavix/zip/preflight.hpp"
#include "pavix/zip/writer.hpp"

namespace {

using pavix::zip::Archive;
using pavix::zip::Compression;
using pavix::zip::ErrorKind;
using pavix::zip::Writer;
using pavix::zip::ZipError;

class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/pavix-zip-XXXXXX";
    descriptor_ = ::mkstemp(name);
    path_ = name;
  }
  ~ScratchFile() {
    ::close(descriptor_);
    ::unlink(path_.c_str());
  }
  int descriptor() const { return descriptor_; }
  const std::string& path() const { return path_; }
  std::string bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void overwrite(const std::string& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  int descriptor_ = -1;
  std::string path_;
};

std::string read_all(const Archive& archive, std::uint64_t index) {
  auto reader = archive.open(index);
  std::string out;
  char buffer[7];  // small on purpose: the size bound must hold across many reads
  for (std::size_t got; (got = reader->read(buffer, sizeof buffer)) != 0;) out.append(buffer, got);
  return out;
}

ErrorKind failure_of(const Archive& archive, std::uint64_t index) {
  try {
    read_all(archive, index);
  } catch (const ZipError& error) {
    return error.kind;
  }
  ADD_FAILURE() << "member read without error";
  return ErrorKind::kWrite;
}

TEST(ZipLayer, WrittenMembersReadBackWithTheirDirectory) {
  ScratchFile file;
  const std::string long_text(100000, 'x');
  {
    Writer writer(file.descriptor());
    writer.add("[Content_Types].xml", "<Types/>", Compression::kDeflate);
    writer.add("dir/größe.txt", long_text, Compression::kStored);
    writer.finish();
  }
  const Archive archive = Archive::open_file(file.path());
  ASSERT_EQ(archive.size(), 2u);
  const auto second = archive.entry(1);
  EXPECT_EQ(second.name, "dir/größe.txt");  // the UTF-8 flag is set and honoured
  EXPECT_EQ(second.size, long_text.size());
  EXPECT_EQ(second.method, 0);
  EXPECT_FALSE(second.encrypted);
  EXPECT_EQ(archive.entry(0).method, 8);
  EXPECT_EQ(read_all(archive, 0), "<Types/>");
  EXPECT_EQ(read_all(archive, 1), long_text);
  EXPECT_EQ(archive.find("dir/größe.txt"), std::optional<std::uint64_t>(1));
  EXPECT_EQ(archive.find("DIR/größe.txt"), std::nullopt);
  EXPECT_EQ(archive.read_prefix(1, 10), std::string(11, 'x'));
}

// The poll runs while the archive is packed, chunk after chunk of a member's data: what it
// throws ends the packing there and comes out of finish(), the archive left unfinished.
struct Stop {};

TEST(ZipLayer, APollThatThrowsEndsThePackingWithItsException) {
  ScratchFile whole;
  ScratchFile stopped;
  const std::string long_text(4 * 1048576, 'x');
  int polls = 0;
  {
    Writer writer(whole.descriptor());
    writer.set_poll([&] { ++polls; });
    writer.add("one.txt", long_text, Compression::kStored);
    writer.add("two.txt", long_text, Compression::kStored);
    writer.finish();
  }
  EXPECT_GT(polls, 8);  // before each member and after each chunk, not once a package
  int left = polls / 2;
  {
    Writer writer(stopped.descriptor());
    writer.set_poll([&] {
      if (--left == 0) throw Stop{};
    });
    writer.add("one.txt", long_text, Compression::kStored);
    writer.add("two.txt", long_text, Compression::kStored);
    EXPECT_THROW(writer.finish(), Stop);
  }
  EXPECT_EQ(left, 0);
  const std::string bytes = stopped.bytes();
  EXPECT_LT(bytes.size(), whole.bytes().size() * 3 / 4);
  EXPECT_THROW(Archive::open_memory(bytes), ZipError);
}

// A member added from an open file is its whole content, read from the start whatever the
// descriptor's position, deflated at the level asked.
TEST(ZipLayer, AMemberAddedFromAnOpenFileHoldsItsWholeContent) {
  ScratchFile content;
  ScratchFile package;
  std::string text;
  for (int line = 0; line < 20000; ++line) text += "<row r=\"" + std::to_string(line) + "\"/>";
  ASSERT_EQ(::write(content.descriptor(), text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
  {
    Writer writer(package.descriptor());
    EXPECT_EQ(writer.add_file("xl/worksheets/sheet1.xml", content.descriptor(), 1), 0u);
    writer.finish();
  }
  const Archive archive = Archive::open_file(package.path());
  EXPECT_EQ(archive.entry(0).method, 8);
  EXPECT_LT(archive.entry(0).compressed_size, text.size() / 4);
  EXPECT_EQ(read_all(archive, 0), text);
}

// A member whose local header is gone from the file since its directory was read (the file
// cut under the run) is refused as a changed source, not as a damaged archive.
TEST(ZipLayer, AMemberCutAwayAfterTheOpeningIsAChangedSource) {
  ScratchFile file;
  {
    Writer writer(file.descriptor());
    writer.add("first.txt", std::string(100000, 'a'), Compression::kStored);
    writer.add("second.txt", "b", Compression::kStored);
    writer.finish();
  }
  const Archive archive = Archive::open_file(file.path());
  ASSERT_EQ(::ftruncate(file.descriptor(), 50000), 0);
  try {
    archive.open(1);
    ADD_FAILURE() << "member opened without error";
  } catch (const ZipError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kSourceChanged) << error.what();
    EXPECT_NE(std::string(error.what()).find(file.path()), std::string::npos) << error.what();
  }
}

// The readers of one archive share one budget of uncompressed bytes: members read again count
// again, and the read that passes the budget fails, naming the member.
TEST(ZipLayer, MembersOfOneArchiveShareABudgetOfInflatedBytes) {
  ScratchFile file;
  {
    Writer writer(file.descriptor());
    writer.add("a.xml", std::string(600, 'a'), Compression::kDeflate);
    writer.add("b.xml", std::string(600, 'b'), Compression::kStored);
    writer.finish();
  }
  Archive archive = Archive::open_file(file.path());
  EXPECT_EQ(pavix::zip::kMaxInflatedBytesPerArchive, 32ULL << 30);
  archive.limit_inflated_bytes(1800);
  EXPECT_EQ(read_all(archive, 0).size(), 600u);
  EXPECT_EQ(read_all(archive, 1).size(), 600u);
  EXPECT_EQ(read_all(archive, 0).size(), 600u);  // 1800: at the budget
  EXPECT_EQ(archive.inflated_bytes(), 1800u);
  try {
    read_all(archive, 1);
    ADD_FAILURE() << "a read past the budget was handed out";
  } catch (const ZipError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kInflatedTotal);
    EXPECT_STREQ(error.what(),
                 "ZIP members read from one package exceed 1800 uncompressed bytes: b.xml");
  }
  // Another archive over the same file has a budget of its own.
  const Archive again = Archive::open_file(file.path());
  EXPECT_EQ(read_all(again, 1).size(), 600u);
  EXPECT_EQ(again.inflated_bytes(), 600u);
}

TEST(ZipLayer, RawCopyKeepsCompressedFormCrcAndAttributes) {
  ScratchFile original;
  ScratchFile copy;
  {
    Writer writer(original.descriptor());
    writer.add("a.xml", std::string(5000, 'a'), Compression::kDeflate);
    writer.add("b.bin", "stored bytes", Compression::kStored);
    writer.finish();
  }
  const Archive source = Archive::open_file(original.path());
  {
    Writer writer(copy.descriptor());
    writer.copy_raw(source, 0);
    writer.copy_raw(source, 1, std::string_view("renamed.bin"));
    writer.finish();
  }
  const Archive copied = Archive::open_file(copy.path());
  for (std::uint64_t index : {0u, 1u}) {
    const auto before = source.entry(index);
    const auto after = copied.entry(index);
    EXPECT_EQ(after.crc, before.crc);
    EXPECT_EQ(after.method, before.method);
    EXPECT_EQ(after.compressed_size, before.compressed_size);
    EXPECT_EQ(after.external_attributes, before.external_attributes);
  }
  EXPECT_EQ(copied.entry(1).name, "renamed.bin");
  EXPECT_EQ(read_all(copied, 0), std::string(5000, 'a'));
  EXPECT_EQ(read_all(copied, 1), "stored bytes");
}

TEST(ZipLayer, CorruptedStoredBytesFailTheChecksum) {
  ScratchFile file;
  {
    Writer writer(file.descriptor());
    writer.add("m.txt", "payload-payload", Compression::kStored);
    writer.finish();
  }
  std::string bytes = file.bytes();
  bytes[bytes.find("payload-payload")] = 'P';
  file.overwrite(bytes);
  const Archive archive = Archive::open_file(file.path());
  EXPECT_EQ(failure_of(archive, 0), ErrorKind::kChecksum);
}

TEST(ZipLayer, DeclaredSizeSmallerThanTheDataStopsTheRead) {
  ScratchFile file;
  {
    Writer writer(file.descriptor());
    writer.add("m.txt", std::string(4000, 'z'), Compression::kDeflate);
    writer.finish();
  }
  // Lower the uncompressed size in the local header (offset 22) and in the central
  // directory entry (offset 24 from its signature) to 100 bytes.
  std::string bytes = file.bytes();
  const auto patch = [&bytes](std::size_t at) {
    bytes[at] = 100;
    bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
  };
  patch(22);
  patch(bytes.find("PK\x01\x02") + 24);
  file.overwrite(bytes);
  const Archive archive = Archive::open_file(file.path());
  EXPECT_EQ(archive.entry(0).size, 100u);
  EXPECT_EQ(failure_of(archive, 0), ErrorKind::kSizeMismatch);
}

TEST(ZipLayer, OpeningFailuresAreClassified) {
  ScratchFile file;
  file.overwrite("plain text, no archive");
  try {
    Archive::open_file(file.path());
    FAIL();
  } catch (const ZipError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kNotZip);
    // The file is named before libzip's own account of the fault.
    EXPECT_TRUE(
        std::string_view(error.what()).starts_with(file.path() + ": File is not a zip file: "))
        << error.what();
  }
  EXPECT_THROW(Archive::open_file("/nonexistent/pavix.zip"), pavix::OSError);
  EXPECT_THROW(Archive::open_memory("PK\x03\x04 not really"), ZipError);
  try {
    Archive::open_file(file.path() + std::string(1, '\0'));
    FAIL() << "a file name with a NUL byte was opened";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, EINVAL);
    EXPECT_STREQ(error.what(), "file name contained an unexpected NUL byte");
  }
}

// A member whose directory record or bytes were altered fails its read with the kind of
// fault and a message that names it.
struct MemberFault {
  const char* name;
  Compression compression;
  std::size_t local_offset;    // in the local header; the central record's is 2 further on
  std::string_view new_value;  // written at both offsets; empty: a data byte is changed
  ErrorKind kind;
  const char* message;
};

class MemberFaultTable : public ::testing::TestWithParam<MemberFault> {};

TEST_P(MemberFaultTable, TheReadFailsWithItsKindAndMessage) {
  const MemberFault& c = GetParam();
  ScratchFile file;
  {
    Writer writer(file.descriptor());
    writer.add("m.txt", std::string(4000, 'z'), c.compression);
    writer.finish();
  }
  std::string bytes = file.bytes();
  if (c.new_value.empty()) {
    bytes[bytes.find("zzzz")] = 'Z';
  } else {
    bytes.replace(c.local_offset, c.new_value.size(), c.new_value);
    bytes.replace(bytes.find("PK\x01\x02") + c.local_offset + 2, c.new_value.size(), c.new_value);
  }
  file.overwrite(bytes);
  const Archive archive = Archive::open_file(file.path());
  try {
    read_all(archive, 0);
    ADD_FAILURE() << "member read without error";
  } catch (const ZipError& error) {
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_STREQ(error.what(), c.message);
  }
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Faults, MemberFaultTable,
    ::testing::Values(
        MemberFault{"size_smaller", Compression::kDeflate, 22, "\x64\0\0\0"sv,
                    ErrorKind::kSizeMismatch, "ZIP member m.txt is longer than its declared size"},
        MemberFault{"size_larger", Compression::kDeflate, 22, "\x40\x1f\0\0"sv,
                    ErrorKind::kSizeMismatch, "ZIP member m.txt ends before its declared size"},
        MemberFault{"checksum", Compression::kStored, 0, ""sv, ErrorKind::kChecksum,
                    "Bad CRC-32 of a ZIP member: CRC error"},
        MemberFault{"encrypted", Compression::kStored, 6, "\x01"sv, ErrorKind::kEncrypted,
                    "Encrypted ZIP members are not supported"},
        MemberFault{"method", Compression::kDeflate, 8, "\x09\0"sv, ErrorKind::kUnsupportedMethod,
                    "Unsupported ZIP compression method 9"}),
    [](const ::testing::TestParamInfo<MemberFault>& info) { return info.param.name; });

// A format's bounds and member bounds reach the preflight through package_rules: each one,
// tightened alone, refuses the same small package that the shared bounds let through.
struct BoundCase {
  const char* name;
  pavix::zip::PackageBounds bounds;
  bool member_bound;
  const char* message;  // empty: the package passes
};

class PackageRulesTable : public ::testing::TestWithParam<BoundCase> {};

TEST_P(PackageRulesTable, EachBoundIsForwarded) {
  const BoundCase& c = GetParam();
  ScratchFile file;
  {
    Writer writer(file.descriptor());
    writer.add("a.txt", std::string(100, 'x'), Compression::kDeflate);
    writer.add("b.txt", std::string(100, 'y'), Compression::kStored);
    writer.finish();
  }
  std::vector<pavix::zip::PackageRules::MemberBound> member_bounds;
  if (c.member_bound)
    member_bounds.push_back({[](std::string_view name) { return name == "b.txt"; }, 99,
                             pavix::ErrorCode::idml_story_inflates_too_much});
  const pavix::zip::PackageRules rules =
      pavix::zip::package_rules("Probe", c.bounds, std::move(member_bounds));
  const Archive archive = Archive::open_file(file.path());
  if (*c.message == '\0') {
    EXPECT_EQ(pavix::zip::preflight(file.path(), archive, rules).entries.size(), 2u);
    return;
  }
  try {
    pavix::zip::preflight(file.path(), archive, rules);
    ADD_FAILURE() << "package passed";
  } catch (const pavix::ValueError& error) {
    EXPECT_STREQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PackageRulesTable,
    ::testing::Values(
        BoundCase{"shared", {}, false, ""},
        BoundCase{
            "entries", {.max_entries = 1}, false, "Probe package has more than 1 ZIP entries"},
        BoundCase{"file_size",
                  {.max_compressed_bytes = 50},
                  false,
                  "Probe package exceeds its compressed size limit"},
        BoundCase{"member_size",
                  {.max_member_bytes = 99},
                  false,
                  "Probe ZIP entry exceeds its size limit: a.txt"},
        BoundCase{"declared_total",
                  {.max_uncompressed_bytes = 150},
                  false,
                  "Probe package exceeds its decompression limit"},
        BoundCase{"ratio",
                  {.max_compression_ratio = 1.5},
                  false,
                  "suspicious compression ratio in Probe ZIP entry: a.txt"},
        BoundCase{"name", {.max_name_bytes = 4}, false, "unsafe Probe ZIP entry: 'a.txt'"},
        BoundCase{"member_bound", {}, true, "IDML Story exceeds its decompression limit: b.txt"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

}  // namespace
