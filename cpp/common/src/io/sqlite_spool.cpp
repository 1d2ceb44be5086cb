#include "pavix/io/sqlite_spool.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::io {
namespace {

// The failure of result `code`, described by SQLite's `message`.
SqliteError database_error(int code, const char* message) {
  return table_error<SqliteError>(code, ErrorCode::sqlite_failed, message);
}

// The folder SQLite puts a private temporary database in, found as SQLite finds it (no
// sqlite3_temp_directory is ever set here): $SQLITE_TMPDIR, $TMPDIR, /var/tmp, /usr/tmp, /tmp,
// the first that is a directory this process may write in; else the working directory.
std::string spool_folder() {
  const char* candidates[] = {std::getenv("SQLITE_TMPDIR"), std::getenv("TMPDIR"), "/var/tmp",
                              "/usr/tmp", "/tmp"};
  for (const char* folder : candidates) {
    struct stat status {};
    if (folder != nullptr && ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access(folder, W_OK | X_OK) == 0)
      return folder;
  }
  return ".";
}

// A failure of the spool's file (a full or size-limited temporary folder, an I/O error) is the
// system's error about the folder the file is in, so that a caller can tell which disk to
// free; any other failure is SQLite's. SQLite keeps no errno for a full disk, and not every
// road to a failed write records one: `system_error`, the thread's errno taken right after
// the failed call, is then taken when it says a write found no room.
[[noreturn]] void throw_database(sqlite3* db, int code, int system_error = 0) {
  const int primary = code & 0xFF;
  if (primary == SQLITE_IOERR || primary == SQLITE_FULL) {
    int error_number = db ? sqlite().sqlite3_system_errno(db) : 0;
    if (error_number == 0 &&
        (system_error == ENOSPC || system_error == EFBIG || system_error == EDQUOT))
      error_number = system_error;
    if (error_number == 0) error_number = primary == SQLITE_FULL ? ENOSPC : EIO;
    throw OSError(error_number, std::strerror(error_number), spool_folder());
  }
  throw database_error(code, db ? sqlite().sqlite3_errmsg(db) : sqlite().sqlite3_errstr(code));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (!db) throw_error(ErrorCode::sqlite_spool_closed);
  int code = sqlite().sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                         SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (code != SQLITE_OK) throw_database(db, code);
}

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite().sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    db_ = other.db_;
  }
  return *this;
}

Statement::~Statement() {
  sqlite().sqlite3_finalize(statement_);
}

void Statement::fail(int code) const {
  throw_database(db_, code);
}

sqlite3_stmt* Statement::held() const {
  if (!statement_) throw_error(ErrorCode::sqlite_spool_closed);
  return statement_;
}

void Statement::bind_text(int index, std::string_view text) {
  int code = sqlite().sqlite3_bind_text(held(), index, text.data(), static_cast<int>(text.size()),
                                        SQLITE_STATIC);
  if (code != SQLITE_OK) fail(code);
}

void Statement::bind_int(int index, int64_t value) {
  int code = sqlite().sqlite3_bind_int64(held(), index, value);
  if (code != SQLITE_OK) fail(code);
}

void Statement::bind_null(int index) {
  int code = sqlite().sqlite3_bind_null(held(), index);
  if (code != SQLITE_OK) fail(code);
}

bool Statement::step() {
  int code = sqlite().sqlite3_step(held());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  const int system_error = errno;
  sqlite().sqlite3_reset(statement_);
  throw_database(db_, code, system_error);
}

bool Statement::step_unless_constraint() {
  int code = sqlite().sqlite3_step(held());
  if (code == SQLITE_DONE || code == SQLITE_ROW) return true;
  const int system_error = errno;
  sqlite().sqlite3_reset(statement_);
  if ((code & 0xFF) == SQLITE_CONSTRAINT) return false;
  throw_database(db_, code, system_error);
}

void Statement::reset() {
  sqlite().sqlite3_reset(statement_);
}

std::string_view Statement::column_text(int index) const {
  const unsigned char* text = sqlite().sqlite3_column_text(statement_, index);
  int size = sqlite().sqlite3_column_bytes(statement_, index);
  return text ? std::string_view(reinterpret_cast<const char*>(text), size) : std::string_view();
}

int Statement::column_type(int index) const {
  return sqlite().sqlite3_column_type(statement_, index);
}

int64_t Statement::column_int(int index) const {
  return sqlite().sqlite3_column_int64(statement_, index);
}

SqliteSpool::SqliteSpool() {
  try {
    int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    // The empty name asks for the private temporary database.
    int code = sqlite().sqlite3_open_v2("", &db_, flags, nullptr);
    if (code != SQLITE_OK) {
      SqliteError error =
          database_error(code, db_ ? sqlite().sqlite3_errmsg(db_) : sqlite().sqlite3_errstr(code));
      sqlite().sqlite3_close_v2(db_);
      db_ = nullptr;
      throw error;
    }
    execute("PRAGMA journal_mode=OFF");
    execute("PRAGMA synchronous=OFF");
    execute("PRAGMA temp_store=FILE");
    execute("PRAGMA cache_size=-2048");
  } catch (...) {
    try {
      close();
    } catch (...) {
    }
    throw;
  }
}

SqliteSpool::~SqliteSpool() {
  try {
    close();
  } catch (...) {
  }
}

sqlite3* SqliteSpool::held() const {
  if (!db_) throw_error(ErrorCode::sqlite_spool_closed);
  return db_;
}

void SqliteSpool::execute(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int code = sqlite().sqlite3_exec(held(), text.c_str(), nullptr, nullptr, &message);
  const int system_error = errno;
  // SQLite's message is freed however the error is made.
  std::unique_ptr<char, void (*)(void*)> held(message, sqlite().sqlite3_free);
  if (code == SQLITE_OK) return;
  const int primary = code & 0xFF;
  if (primary == SQLITE_IOERR || primary == SQLITE_FULL) throw_database(db_, code, system_error);
  throw database_error(code, message ? message : sqlite().sqlite3_errstr(code));
}

Statement SqliteSpool::prepare(std::string_view sql) {
  return Statement(held(), sql);
}

void SqliteSpool::close() {
  int code = SQLITE_OK;
  if (db_) {
    code = sqlite().sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  if (code != SQLITE_OK) throw database_error(code, sqlite().sqlite3_errstr(code));
}

}  // namespace pavix::io
