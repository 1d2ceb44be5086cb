// The file reader's line source against the reader of memory: both apply the same line rules,
// so over the same bytes they must hand out the same lines and diagnostics at the same
// places, whether a line lies inside one read buffer or runs across two or more of them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "interchange/file_line_source.hpp"

namespace pavix::interchange {
namespace {

std::vector<std::string> lines_of(LineSource& source) {
  return testing_support::listed_lines(source, testing_support::EndMark::with_position);
}

std::vector<std::string> file_lines(const std::string& text, LineLimits limits) {
  const int fd = memfd_create("lines", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::lseek(fd, 0, SEEK_SET);
  FileLineSource source(fd, limits);
  auto lines = lines_of(source);
  ::close(fd);
  return lines;
}

std::vector<std::string> memory_lines(const std::string& text, LineLimits limits) {
  BufferLineSource source(text, limits);
  return lines_of(source);
}

// Lines of every length from 0 to 90 bytes, blank, comment, indented, with CR and non-ASCII
// characters, until the text is longer than `size`: the read buffer's edges fall at every
// position of some line.
std::string varied_lines(std::size_t size) {
  std::string text;
  for (std::size_t n = 0; text.size() < size; ++n) {
    const std::size_t length = n % 91;
    std::string line = (n % 3 == 0 ? "  " : "") + std::string(length, 'a' + n % 26);
    if (n % 7 == 0) line = "# " + line;
    if (n % 11 == 0) line += "\xC3\xA9";
    if (n % 13 == 0) line += "\r";
    if (n % 17 == 0) line.clear();
    text += line + "\n";
  }
  return text;
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct SourceCase {
  const char* name;
  std::string text;
  LineLimits limits;
};

class FileAndMemoryLines : public testing::TestWithParam<SourceCase> {};

TEST_P(FileAndMemoryLines, Agree) {
  const auto& param = GetParam();
  const auto expected = memory_lines(param.text, param.limits);
  ASSERT_GT(expected.size(), 1u);
  EXPECT_EQ(file_lines(param.text, param.limits), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interchange, FileAndMemoryLines,
    testing::Values(
        SourceCase{"many_buffers", varied_lines(3 * kReadBufferBytes), {}},
        SourceCase{"no_final_feed", varied_lines(kReadBufferBytes + 500) + "  tail", {}},
        SourceCase{"error_in_second_buffer", varied_lines(kReadBufferBytes + 100) + "\t x\n", {}},
        SourceCase{"bad_utf8_in_second_buffer",
                   varied_lines(kReadBufferBytes + 100) + "ab\xC3\xA9\xFF\n",
                   {}},
        // Lines longer than a small limit, inside one buffer and across two.
        SourceCase{"small_limit_first_buffer", "abc\n" + std::string(40, 'x') + "\n", {32, 16}},
        SourceCase{"small_limit_across_buffers",
                   repeated("a\n", (kReadBufferBytes - 10) / 2) + std::string(40, 'x') + "\n",
                   {32, 16}},
        SourceCase{"line_exactly_at_small_limit",
                   "abc\n" + std::string(32, 'x') + "\n" + std::string(33, 'y') + "\n",
                   {32, 16}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pavix::interchange
