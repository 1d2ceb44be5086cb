// The SQLite functions the disk spools call, opened at the first spool (see
// pavix/common/deferred_library.hpp): most imports never spool.
#pragma once

#include <sqlite3.h>

#include "pavix/common/deferred_library.hpp"

#define PAVIX_SQLITE_FUNCTIONS(X) \
  X(sqlite3_bind_int64)           \
  X(sqlite3_bind_null)            \
  X(sqlite3_bind_text)            \
  X(sqlite3_close_v2)             \
  X(sqlite3_column_bytes)         \
  X(sqlite3_column_int64)         \
  X(sqlite3_column_text)          \
  X(sqlite3_column_type)          \
  X(sqlite3_errmsg)               \
  X(sqlite3_errstr)               \
  X(sqlite3_exec)                 \
  X(sqlite3_finalize)             \
  X(sqlite3_free)                 \
  X(sqlite3_last_insert_rowid)    \
  X(sqlite3_open_v2)              \
  X(sqlite3_prepare_v3)           \
  X(sqlite3_reset)                \
  X(sqlite3_step)                 \
  X(sqlite3_system_errno)

namespace pavix::io {

PAVIX_DEFERRED_TABLE(SqliteApi, sqlite, PAVIX_SQLITE_FUNCTIONS)

}  // namespace pavix::io
