/*
 * Defines the SqliteApi table from the SQLite function list and soname.
 */
#include "pavix/io/sqlite_api.hpp"

namespace pavix::io {

PAVIX_DEFINE_DEFERRED_TABLE(SqliteApi, sqlite, PAVIX_SQLITE_FUNCTIONS, PAVIX_SQLITE_SONAME)

}  // namespace pavix::io
