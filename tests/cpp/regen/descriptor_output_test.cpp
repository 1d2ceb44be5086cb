/*
 * Checks a file copy that leaves out one byte range and writes an insertion in its place. Each
 * case writes a patterned source into a fresh temporary directory, copies it to an open
 * descriptor, and compares the result with the same edit done on a string in memory. The callback
 * is counted as well, to hold that it runs once for each chunk of the source.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "regen/descriptor_output.hpp"

namespace fs = std::filesystem;

namespace {

// A copy reads its file in chunks of 64 KiB: the bytes left out may start, end or lie across
// a chunk's edge.
constexpr std::uint64_t kChunk = std::uint64_t{1} << 16;

// The copy leaves out `replaced` bytes from offset `at`. An offset past `size` is allowed and puts
// the insertion at the end.
struct Case {
  const char* name;
  std::uint64_t size;
  std::uint64_t at;
  std::uint64_t replaced;
};

class CopyFileReplacingTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so it needs a string that can be modified, not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "pavix-copy-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path directory_;
};

TEST_P(CopyFileReplacingTest, LeavesOutTheRangeAndPutsTheInsertionInItsPlace) {
  const Case& c = GetParam();
  std::string original(c.size, '\0');
  // The pattern repeats every 26 bytes, which does not divide the chunk size: 65536 leaves a
  // remainder of 16. Bytes taken from the same place in a neighbouring chunk therefore differ and
  // show up in the comparison.
  for (std::uint64_t at = 0; at < c.size; ++at) original[at] = static_cast<char>('a' + at % 26);
  const fs::path source = directory_ / "source";
  std::ofstream(source, std::ios::binary) << original;
  const fs::path target = directory_ / "target";
  const int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(descriptor, 0);
  int chunks = 0;
  pavix::regen::copy_file_replacing(source.string(), descriptor, c.at, c.replaced, "<inserted>",
                                    [&chunks] { ++chunks; });
  ::close(descriptor);

  std::ifstream in(target, std::ios::binary);
  const std::string copied{std::istreambuf_iterator<char>(in), {}};
  // Clamped because substr throws when its start lies past the end. For "past_the_end", 150
  // becomes 100: the whole source, then the insertion, then nothing.
  const std::uint64_t at = std::min(c.at, c.size);
  const std::string expected =
      original.substr(0, at) + "<inserted>" + original.substr(std::min(c.size, at + c.replaced));
  EXPECT_EQ(copied.size(), expected.size());
  // Compared as a bool so that a failure does not print both strings, which can be near 192 KiB
  // each.
  EXPECT_TRUE(copied == expected) << "the copy differs";
  // The size divided by the chunk size, rounded up: 100 bytes are one chunk, 3 * 65536 bytes are
  // three. Chunks that lie wholly in the range left out count too.
  EXPECT_EQ(chunks, static_cast<int>((c.size + kChunk - 1) / kChunk));
}

// "over_a_whole_chunk" leaves out bytes 100 to 131171: the rest of the first chunk, all of the
// second and the first 100 bytes of the third.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CopyFileReplacingTest,
    ::testing::Values(Case{"nothing_left_out", 100, 40, 0},
                      Case{"inside_the_first_chunk", 100, 40, 20}, Case{"at_the_start", 100, 0, 30},
                      Case{"to_the_end", 100, 70, 30}, Case{"past_the_end", 100, 150, 0},
                      Case{"across_a_chunk_edge", 3 * kChunk, kChunk - 10, 20},
                      Case{"ending_on_a_chunk_edge", 3 * kChunk, kChunk - 10, 10},
                      Case{"starting_on_a_chunk_edge", 3 * kChunk, kChunk, 10},
                      Case{"over_a_whole_chunk", 3 * kChunk, 100, 2 * kChunk},
                      Case{"inserted_at_a_chunk_edge", 2 * kChunk, kChunk, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
