// Libraries opened at their first use: a missing library or function is the table's row naming
// it, never a crash; a present one gives its functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pavix/common/deferred_library.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/io/sqlite_api.hpp"

namespace pavix {
namespace {

std::string refusal(const char* soname, const char* function) {
  try {
    const DeferredLibrary library(soname);
    if (function) library.function<void (*)()>(function);
  } catch (const Error& error) {
    EXPECT_EQ(error.code, ErrorCode::deferred_library_unavailable);
    return error.what();
  }
  return "";
}

TEST(DeferredLibrary, AMissingLibraryOrFunctionIsRefusedNamingTheLibrary) {
  const std::string missing = refusal("libpavix-no-such-library.so.9", nullptr);
  EXPECT_EQ(missing.rfind("libpavix-no-such-library.so.9 cannot be loaded: ", 0), 0u) << missing;
  const std::string absent = refusal("libc.so.6", "pavix_no_such_function");
  EXPECT_EQ(absent.rfind("libc.so.6 cannot be loaded: ", 0), 0u) << absent;
  EXPECT_NE(absent.find("pavix_no_such_function"), std::string::npos) << absent;
}

TEST(DeferredLibrary, ATableCallsTheLibrarysOwnFunctions) {
  // sqlite3_errstr is a pure lookup of SQLite's own text for a result code.
  EXPECT_STREQ(io::sqlite().sqlite3_errstr(SQLITE_NOMEM), "out of memory");
  EXPECT_EQ(&io::sqlite(), &io::sqlite());
}

}  // namespace
}  // namespace pavix
