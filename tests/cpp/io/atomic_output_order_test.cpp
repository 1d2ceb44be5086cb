// The order of the file-system calls that make an output durable: every byte is written, the
// file is synced, it is moved onto the target, and the directory is synced last. The calls
// are observed by defining them in this test binary, which the linker prefers to the C
// library's; each definition records the call and forwards it to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_output/buffered_file.hpp"
#include "pavix/io/atomic_output_file.hpp"

namespace {

bool recording = false;
std::vector<std::string>& calls() {
  static std::vector<std::string> recorded;
  return recorded;
}

template <class Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void record(const std::string& call) {
  if (recording) calls().push_back(call);
}

}  // namespace

extern "C" {

int fsync(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) record(S_ISDIR(info.st_mode) ? "sync directory" : "sync file");
  return next_definition<int (*)(int)>("fsync")(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (fd > 2) record("write");
  return next_definition<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  record("link");
  return next_definition<int (*)(int, const char*, int, const char*, int)>("linkat")(
      from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
  record("rename");
  return next_definition<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;

class AtomicOutputOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pavix-order-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
    target_ = (directory_ / "out.po").string();
    std::ofstream(target_) << "old";
    calls().clear();
  }
  void TearDown() override {
    recording = false;
    fs::remove_all(directory_);
  }
  std::string content() const {
    std::ifstream in(target_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path directory_;
  std::string target_;
};

// An unnamed file is linked under a temporary name before the rename.
std::vector<std::string> expected_calls(const pavix::io::AtomicOutputFile& output) {
  std::vector<std::string> expected{"write", "sync file"};
  if (output.temporary_path().empty()) expected.push_back("link");
  expected.insert(expected.end(), {"rename", "sync directory"});
  return expected;
}

TEST_F(AtomicOutputOrderTest, AtomicOutputWritesSyncsRenamesThenSyncsTheDirectory) {
  pavix::io::AtomicOutputFile output(target_);
  const std::vector<std::string> expected = expected_calls(output);
  recording = true;
  ASSERT_EQ(::write(output.descriptor(), "new", 3), 3);
  output.commit();
  recording = false;
  EXPECT_EQ(calls(), expected);
  EXPECT_EQ(content(), "new");
}

TEST_F(AtomicOutputOrderTest, NamedStagingKeepsTheSameOrder) {
  // The staging of platforms without unnamed files.
  pavix::io::StagedFile file = pavix::io::stage_named_output_file(target_, 0600);
  recording = true;
  ASSERT_EQ(::write(file.descriptor, "new", 3), 3);
  pavix::io::sync_descriptor(file.descriptor);
  pavix::io::publish_staged_file(file, target_);
  pavix::io::sync_directory(directory_.string());
  recording = false;
  ::close(file.descriptor);
  EXPECT_EQ(calls(), (std::vector<std::string>{"write", "sync file", "rename", "sync directory"}));
  EXPECT_EQ(content(), "new");
}

TEST_F(AtomicOutputOrderTest, NativeWritersDrainTheirBufferBeforeTheSync) {
  {
    pavix::file_output::BufferedFile file(target_);
    file.write("buffered bytes");
    recording = true;
    file.commit();
    recording = false;
  }
  // Which staging the platform chose shows in whether a link was made.
  std::vector<std::string> expected{"write", "sync file", "rename", "sync directory"};
  if (std::find(calls().begin(), calls().end(), "link") != calls().end()) {
    expected.insert(expected.begin() + 2, "link");
  }
  EXPECT_EQ(calls(), expected);
  EXPECT_EQ(content(), "buffered bytes");
}

}  // namespace
