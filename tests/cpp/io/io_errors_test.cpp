// The errors of the shared I/O layer: an OSError keeps the errno the system gave, a database
// failure keeps SQLite's result code, and both read as the layer has always worded them; a
// spool or scratch file that cannot grow is the system's error naming its folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "pavix/io/sqlite_spool.hpp"
#include "pavix/io/temporary_file.hpp"

namespace {

TEST(IoErrors, AFileNameWithANulByteIsRefusedAsTheSystemWould) {
  try {
    pavix::io::FileByteSource source(std::string("in\0put.po", 9));
    FAIL() << "a file name with a NUL byte was opened";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, EINVAL);
    EXPECT_STREQ(error.what(), "file name contained an unexpected NUL byte");
    EXPECT_TRUE(error.filename.empty());
  }
}

TEST(IoErrors, AMissingFileNamesItselfBesideTheSystemsText) {
  try {
    pavix::io::FileByteSource source("/nonexistent/pavix/input.po");
    FAIL() << "a missing file was opened";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, ENOENT);
    EXPECT_STREQ(error.what(), "No such file or directory (os error 2)");
    EXPECT_EQ(error.filename, "/nonexistent/pavix/input.po");
  }
}

TEST(IoErrors, AFailedWriteNamesWhatWasWrittenWhenItIsGiven) {
  const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  for (const auto& [what, message] :
       {std::pair{"", "Bad file descriptor (os error 9)"},
        std::pair{"XML file", "cannot write the XML file: Bad file descriptor (os error 9)"}}) {
    try {
      pavix::io::write_all(read_only, "bytes", what);
      ADD_FAILURE() << "wrote into a read-only descriptor";
    } catch (const pavix::OSError& error) {
      EXPECT_EQ(error.errno_value, EBADF);
      EXPECT_STREQ(error.what(), message);
    }
  }
  ::close(read_only);
}

TEST(IoErrors, ADatabaseFailureKeepsSqlitesCodeAndMessage) {
  pavix::io::SqliteSpool spool;
  try {
    spool.execute("CREATE TABLE");
    FAIL() << "a broken statement ran";
  } catch (const pavix::io::SqliteError& error) {
    EXPECT_EQ(error.code, SQLITE_ERROR);
    EXPECT_STREQ(error.what(), "SQLite error: incomplete input");
  }
  try {
    spool.prepare("SELECT FROM nowhere");
    FAIL() << "a broken statement was prepared";
  } catch (const pavix::io::SqliteError& error) {
    EXPECT_EQ(error.code, SQLITE_ERROR);
    EXPECT_STREQ(error.what(), "SQLite error: near \"FROM\": syntax error");
  }
}

// A file-size limit for the test's length: writes past it fail with EFBIG (the signal the
// kernel sends with them is ignored meanwhile, as the interpreter ignores it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_{};
  void (*signal_)(int);
};

TEST(IoErrors, ASpoolThatCannotGrowIsTheSystemsErrorAboutItsFolder) {
  pavix::io::SqliteSpool spool;
  spool.execute("CREATE TABLE rows (text TEXT)");
  pavix::io::Statement insert = spool.prepare("INSERT INTO rows VALUES (?)");
  const std::string text(4096, 'x');
  const FileSizeLimit limit(1048576);  // the page cache (2 MiB) spills past it
  try {
    for (int row = 0; row < 4096; ++row) {
      insert.bind_text(1, text);
      insert.step();
      insert.reset();
    }
    FAIL() << "8 MiB went into a spool under a 1 MiB file-size limit";
  } catch (const pavix::OSError& error) {
    EXPECT_EQ(error.errno_value, EFBIG);
    struct stat folder {};
    ASSERT_EQ(::stat(error.filename.c_str(), &folder), 0) << error.filename;
    EXPECT_TRUE(S_ISDIR(folder.st_mode)) << error.filename;
  }
}

TEST(IoErrors, AWriteInTheTemporaryFolderNamesItUnlessItNamesAFile) {
  for (const auto& [named, expected] :
       {std::pair{"", "/tmp/folder"}, std::pair{"/tmp/folder/file", "/tmp/folder/file"}}) {
    try {
      pavix::io::writing_in_folder("/tmp/folder", [named = std::string(named)] {
        if (named.empty()) throw pavix::OSError(ENOSPC, "No space left on device");
        throw pavix::OSError(ENOSPC, "No space left on device", named);
      });
      ADD_FAILURE() << "nothing was thrown";
    } catch (const pavix::OSError& error) {
      EXPECT_EQ(error.errno_value, ENOSPC);
      EXPECT_EQ(error.filename, expected);
    }
  }
}

// A closed spool, and the statements its close leaves empty, never hand SQLite a null
// handle (which it checks only when built with its API checks): each use names the spool.
TEST(IoErrors, AClosedSpoolRefusesEveryUseByName) {
  pavix::io::SqliteSpool spool;
  pavix::io::Statement statement = spool.prepare("SELECT 1");
  statement = pavix::io::Statement();
  spool.close();
  spool.close();  // a second close does nothing
  const auto refused = [](auto use) {
    try {
      use();
      ADD_FAILURE() << "a closed spool was used";
    } catch (const pavix::ValueError& error) {
      EXPECT_STREQ(error.what(), "the SQLite spool is closed");
    }
  };
  refused([&] { spool.execute("SELECT 1"); });
  refused([&] { spool.prepare("SELECT 1"); });
  refused([&] { spool.last_insert_id(); });
  refused([&] { statement.step(); });
  refused([&] { statement.step_unless_constraint(); });
  refused([&] { statement.bind_int(1, 1); });
  refused([&] { statement.bind_text(1, "text"); });
  refused([&] { statement.bind_null(1); });
  statement.reset();  // nothing to reset
}

}  // namespace
