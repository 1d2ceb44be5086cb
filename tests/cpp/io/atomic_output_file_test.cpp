/*
 * Checks how an output file is staged and then either published or dropped, using a fresh
 * temporary directory for each test. An AtomicOutputFile takes bytes through its descriptor, and
 * commit() puts them in place of the target; destruction without a commit leaves the target as it
 * was. Counting the directory's entries is how the tests detect leftover temporary files. Inner
 * blocks matter here, since they end the output's lifetime before the checks that follow. Other
 * cases cover permissions, targets that are directories or FIFOs, and the removal of temporaries
 * left by ended processes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/io/atomic_output_file.hpp"

namespace fs = std::filesystem;
using pavix::io::AtomicOutputFile;

namespace {

class AtomicOutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pavix-atomic-XXXXXX").string();
    // mkdtemp writes the generated name over the X's in place, so it needs a mutable buffer.
    directory_ = mkdtemp(pattern.data());
    target_ = directory_ / "out.po";
  }
  void TearDown() override { fs::remove_all(directory_); }

  // A file that cannot be opened reads as an empty string, so callers compare with non-empty text.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before the next step.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Counts the direct entries only. A lone target gives 1, whatever a directory target holds
  // inside.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(directory_), {}));
  }

  fs::path directory_;
  fs::path target_;
};

TEST_F(AtomicOutputFileTest, CommitReplacesTargetAndKeepsItsPermissions) {
  write(target_, "old");
  // Set explicitly so that the expected permissions do not depend on the umask the tests run
  // under.
  fs::permissions(target_, fs::perms(0644));
  {
    AtomicOutputFile output(target_.string());
    EXPECT_TRUE(output.temporary_path().empty()) << "the staged file has no name";
    // The one entry is the old target: a staged file without a name adds nothing to the directory.
    EXPECT_EQ(entries(), 1u);
    ASSERT_EQ(::write(output.descriptor(), "new", 3), 3);
    output.commit();
  }
  EXPECT_EQ(read(target_), "new");
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicOutputFileTest, NewTargetTakesTheUmaskOnlyOncePublished) {
  // The umask belongs to the whole process, so it is put back before the checks to keep it from
  // affecting later tests.
  const mode_t previous = ::umask(022);
  {
    AtomicOutputFile output(target_.string());
    struct stat staged {};
    ASSERT_EQ(::fstat(output.descriptor(), &staged), 0);
    // Until the commit, neither group nor others have any access to the staged bytes, although the
    // umask of 022 would allow them to read.
    EXPECT_EQ(staged.st_mode & 077, 0u);
    output.commit();
  }
  ::umask(previous);
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all, fs::perms(0644));
}

// One row: the mode passed to the constructor, the umask in force, and the permissions the
// published file must have.
struct NewFileCase {
  mode_t requested;
  mode_t umask;
  fs::perms expected;
};

class AtomicOutputNewFileTest : public AtomicOutputFileTest,
                                public ::testing::WithParamInterface<NewFileCase> {};

TEST_P(AtomicOutputNewFileTest, NewTargetTakesTheRequestedBitsLessTheUmask) {
  const NewFileCase& c = GetParam();
  const mode_t previous = ::umask(c.umask);
  {
    AtomicOutputFile output(target_.string(), c.requested);
    output.commit();
  }
  ::umask(previous);
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all, c.expected);
}

// With the umask deciding, a new file starts from 0666: less 022 that is 0644, less 077 it is
// 0600. An explicit 0600 stays 0600 even under an empty umask, so the mode is not widened.
INSTANTIATE_TEST_SUITE_P(
    Modes, AtomicOutputNewFileTest,
    ::testing::Values(NewFileCase{pavix::io::kUmaskDecidesFile, 022, fs::perms(0644)},
                      NewFileCase{pavix::io::kUmaskDecidesFile, 0, fs::perms(0666)},
                      NewFileCase{pavix::io::kUmaskDecidesFile, 077, fs::perms(0600)},
                      NewFileCase{0600, 0, fs::perms(0600)}));

TEST_F(AtomicOutputFileTest, UncommittedOutputLeavesTargetAndNoTemporaryFile) {
  write(target_, "old");
  {
    // The block ends without a commit, so the destructor alone has to discard the half-written
    // bytes.
    AtomicOutputFile output(target_.string());
    ASSERT_EQ(::write(output.descriptor(), "half", 4), 4);
  }
  EXPECT_EQ(read(target_), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicOutputFileTest, DirectoryTargetIsRefusedAtConstruction) {
  fs::create_directory(target_);
  // Something inside the directory lets the last check show that its contents survived the
  // refusal.
  fs::create_directory(target_ / "inside");
  try {
    AtomicOutputFile output(target_.string());
    FAIL() << "a directory was taken for an output";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, EISDIR);
    EXPECT_EQ(error.what(), "cannot write " + target_.string() + ": Is a directory");
  }
  EXPECT_EQ(entries(), 1u);
  EXPECT_TRUE(fs::is_directory(target_ / "inside"));
}

TEST_F(AtomicOutputFileTest, FailedRenameRemovesTheNamedFile) {
  // Constructed while the target does not exist yet, so the constructor's directory check passes
  // and the failure has to come from commit().
  AtomicOutputFile output(target_.string());
  fs::create_directory(target_);  // appears while the output is written
  fs::create_directory(target_ / "inside");
  try {
    output.commit();
    FAIL() << "a file replaced a directory";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, EISDIR);
    EXPECT_EQ(error.what(), "cannot replace " + target_.string() + ": Is a directory");
  }
  // Only the directory remains. The output object is still alive here, so commit() itself removed
  // the temporary name and did not leave that to the destructor.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicOutputFileTest, FifoIsWrittenIntoAndKept) {
  ASSERT_EQ(::mkfifo(target_.c_str(), 0600), 0);
  // A non-blocking open for reading returns at once without a writer. With this reader present,
  // opening the FIFO for writing does not block either.
  int reader = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    AtomicOutputFile output(target_.string());
    EXPECT_TRUE(output.in_place());
    ASSERT_EQ(::write(output.descriptor(), "piped", 5), 5);
    output.commit();
  }
  // Zero-filled and larger than the five bytes expected, so the received text is terminated when
  // it is turned into a string.
  char received[16] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 5);
  ::close(reader);
  EXPECT_EQ(std::string(received), "piped");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target_)));
  EXPECT_EQ(entries(), 1u);
}

// Named temporary files of a target: the owner's process id, "-", eight random characters.
TEST_F(AtomicOutputFileTest, StaleTemporariesOfEndedProcessesAreRemoved) {
  pid_t ended = ::fork();
  // The child leaves through _exit so that it runs no exit handlers and flushes no buffers
  // inherited from the test program.
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  // Waiting reaps the child. Until then its process id would still exist as a zombie, and the
  // owner would look alive.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended);
  const std::vector<std::string> stale{".out.po." + dead + "-abcdefgh.tmp"};
  // Each name differs from the stale one in one respect: a living owner, seven random characters
  // instead of eight, an extra suffix, a process id that is not a number, or another target's
  // name.
  const std::vector<std::string> kept{
      ".out.po." + std::to_string(::getppid()) + "-abcdefgh.tmp",  // a running process
      ".out.po." + std::to_string(::getpid()) + "-abcdefgh.tmp",   // this one
      ".out.po." + dead + "-abcdefg.tmp",                          // not a name of ours
      ".out.po." + dead + "-abcdefgh.tmp.keep",
      ".out.po.x" + dead + "-abcdefgh.tmp",
      ".other.po." + dead + "-abcdefgh.tmp",
  };
  for (const auto& name : stale) write(directory_ / name, "x");
  for (const auto& name : kept) write(directory_ / name, "x");
  const fs::path folder = directory_ / (".out.po." + dead + "-abcdefgi.tmp");
  fs::create_directory(folder);  // only regular files are removed
  // The result counts removed files: the single stale one, not the directory whose name also
  // matches.
  EXPECT_EQ(pavix::io::remove_stale_temporaries(target_.string()), 1);
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(directory_ / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(directory_ / name)) << name;
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(AtomicOutputFileTest, MissingDirectoryIsAnOsError) {
  try {
    // The missing part is the parent folder, so staging fails in the constructor and the message
    // names that folder rather than the target.
    AtomicOutputFile output((directory_ / "absent" / "x.po").string());
    FAIL() << "created a file in a missing directory";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, ENOENT);
    EXPECT_EQ(error.what(), "cannot create a temporary file in " +
                                (directory_ / "absent").string() + ": No such file or directory");
  }
}

}  // namespace
