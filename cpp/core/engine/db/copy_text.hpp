// PostgreSQL's COPY text format, as the loader writes its staging rows: columns separated by
// a tab, rows ended by a line feed, NULL written as \N, and in every value the backslash, tab,
// line feed and carriage return escaped with a backslash. The server's text type cannot hold
// U+0000, so such a value is refused before it is sent.
#pragma once

#include <string>
#include <string_view>

namespace pavix::db {

// Appends `utf8` escaped for a COPY text column. Returns false, appending nothing, when the
// value holds a NUL byte.
bool append_copy_value(std::string& out, std::string_view utf8);

inline void append_copy_null(std::string& out) {
  out.append("\\N");
}

}  // namespace pavix::db
