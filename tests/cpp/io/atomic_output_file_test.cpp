#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pavix/common/errors.hpp"
#include "pavix/io/atomic_output_file.hpp"

namespace fs = std::filesystem;
using pavix::io::AtomicOutputFile;

namespace {

class AtomicOutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pavix-atomic-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
    target_ = directory_ / "out.po";
  }
  void TearDown() override { fs::remove_all(directory_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(directory_), {}));
  }

  fs::path directory_;
  fs::path target_;
};

TEST_F(AtomicOutputFileTest, CommitReplacesTargetAndKeepsItsPermissions) {
  write(target_, "old");
  fs::permissions(target_, fs::perms(0644));
  {
    AtomicOutputFile output(target_.string());
    std::string name = fs::path(output.temporary_path()).filename().string();
    EXPECT_EQ(name.rfind(".out.po.", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    ASSERT_EQ(::write(output.descriptor(), "new", 3), 3);
    output.commit();
  }
  EXPECT_EQ(read(target_), "new");
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicOutputFileTest, NewTargetIsOwnerOnly) {
  {
    AtomicOutputFile output(target_.string());
    output.commit();
  }
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all, fs::perms(0600));
}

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

INSTANTIATE_TEST_SUITE_P(
    Modes, AtomicOutputNewFileTest,
    ::testing::Values(NewFileCase{pavix::io::kUmaskDecidesFile, 022, fs::perms(0644)},
                      NewFileCase{pavix::io::kUmaskDecidesFile, 0, fs::perms(0666)},
                      NewFileCase{pavix::io::kUmaskDecidesFile, 077, fs::perms(0600)},
                      NewFileCase{pavix::io::kOwnerOnlyFile, 0, fs::perms(0600)}));

TEST_F(AtomicOutputFileTest, UncommittedOutputLeavesTargetAndNoTemporaryFile) {
  write(target_, "old");
  {
    AtomicOutputFile output(target_.string());
    ASSERT_EQ(::write(output.descriptor(), "half", 4), 4);
  }
  EXPECT_EQ(read(target_), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicOutputFileTest, FailedRenameRemovesTemporaryFile) {
  fs::create_directory(target_);
  fs::create_directory(target_ / "inside");
  AtomicOutputFile output(target_.string());
  EXPECT_THROW(output.commit(), pavix::OSError);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicOutputFileTest, MissingDirectoryIsAnOsError) {
  try {
    AtomicOutputFile output((directory_ / "absent" / "x.po").string());
    FAIL() << "created a file in a missing directory";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, ENOENT);
  }
}

}  // namespace
