// A private SQLite database used as a disk spool: it holds data that is read back through the
// same connection and thrown away. The spool is SQLite's private temporary database, whose
// file has no name in the file system (SQLite removes the name as it creates the file), so
// nothing outlives the process, even a killed one.
// Durability is traded for speed: no rollback journal, no synchronisation, temporary
// storage in files, a small page cache. Nothing is ever committed: the owner may open one
// long transaction and leave it open until close.
//
// The connection is opened without binding it to a thread: an iterator that owns a spool may
// be advanced by different worker threads over its life, never by two at once.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/io/sqlite_api.hpp"

namespace pavix::io {

// Thrown for a failure reported by SQLite: what() is "SQLite error: " + SQLite's message,
// `code` the extended result code. A constraint violation is only thrown by `step` when the
// caller asked for it to be reported (see Statement::step_unless_constraint).
// Raised as RuntimeError with that text, unless a binding raises the sqlite3 module's class.
// A failure of the spool's file (SQLITE_IOERR..., SQLITE_FULL: a full or size-limited
// temporary folder) is thrown as pavix::OSError instead: the system's errno (ENOSPC for a full
// disk) and text, naming the temporary folder the spool lives in.
struct SqliteError : RuntimeError {
  SqliteError(int result_code, const std::string& message)
      : RuntimeError(message), code(result_code) {}
  // The same with a message of the table (error_message(entry, ...)).
  SqliteError(int result_code, ErrorCode entry, std::vector<MessagePart> message_parts)
      : RuntimeError(entry, std::move(message_parts)), code(result_code) {}
  int code;
};

// One prepared statement, finalised when destroyed. Texts bound with `bind_text` must stay
// alive until the next `reset`. A statement that holds none (made empty, or moved from, as a
// spool's close leaves them) throws ValueError "the SQLite spool is closed" from `bind_*` and
// `step*` instead of handing SQLite a null handle; `reset` does nothing.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  void bind_text(int index, std::string_view text);
  void bind_int(int index, int64_t value);
  // Bindings outlive `reset`: a parameter that may be NULL must be bound on every use.
  void bind_null(int index);
  // Runs one step: true when a row is ready, false when the statement is done. Throws
  // SqliteError on any failure.
  bool step();
  // As `step` for a statement that writes, but returns false (instead of throwing) when the
  // write violated a constraint, true when it succeeded.
  bool step_unless_constraint();
  void reset();

  std::string_view column_text(int index) const;
  int column_type(int index) const;
  int64_t column_int(int index) const;

 private:
  [[noreturn]] void fail(int code) const;
  // The statement, or ValueError when there is none.
  sqlite3_stmt* held() const;
  sqlite3_stmt* statement_ = nullptr;
  sqlite3* db_ = nullptr;
};

class SqliteSpool {
 public:
  // Opens a spool: pages beyond the cache go to a file of SQLite's temporary directory
  // ($SQLITE_TMPDIR, $TMPDIR, /var/tmp, /usr/tmp or /tmp) that has no name. Throws
  // SqliteError.
  SqliteSpool();
  ~SqliteSpool();  // closes, ignoring errors
  SqliteSpool(const SqliteSpool&) = delete;
  SqliteSpool& operator=(const SqliteSpool&) = delete;

  // Once the spool is closed, these throw ValueError "the SQLite spool is closed": SQLite is
  // never handed the null handle (which it checks only when built with its API checks).
  void execute(std::string_view sql);
  Statement prepare(std::string_view sql);
  // The row id of the last successful insert on this connection.
  int64_t last_insert_id() const { return sqlite().sqlite3_last_insert_rowid(held()); }

  // Closes the connection, which frees the file. Statements prepared on this spool must be
  // destroyed first. A second call does nothing.
  void close();

  bool is_open() const { return db_ != nullptr; }

 private:
  // The open connection, or ValueError when the spool is closed.
  sqlite3* held() const;
  sqlite3* db_ = nullptr;
};

}  // namespace pavix::io
