// A failure of the final flush is reported, never taken for success, and leaves the target
// as it was. The file-size limit makes the operating system refuse the bytes that the last
// flush writes; a child process takes the limit so the test runner keeps its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "file_output/buffered_file.hpp"
#include "file_output/output_failure.hpp"

namespace pavix::file_output {
namespace {

int commit_past_the_size_limit(const std::string& target) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{16, 16};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
  try {
    BufferedFile file(target);
    file.write(std::string(100, 'x'));  // stays in the buffer until the commit
    file.commit();
  } catch (const OutputFailure& failure) {
    if (!failure.error.error_number || *failure.error.error_number != EFBIG) return 4;
    return std::filesystem::exists(target) ? 5 : 0;
  }
  return 1;  // the failed flush was taken for success
}

TEST(BufferedFile, AFailedFinalFlushIsAnError) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("flush-failure-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "out.po").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(commit_past_the_size_limit(target));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);  // no temporary left
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pavix::file_output
