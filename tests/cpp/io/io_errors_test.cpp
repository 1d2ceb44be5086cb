// The errors of the shared I/O layer: an OSError keeps the errno the system gave, a database
// failure keeps SQLite's result code, and both read as the layer has always worded them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "pavix/io/sqlite_spool.hpp"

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
