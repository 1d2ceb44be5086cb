/*
 * Escapes one value by copying each run of plain characters in one piece and writing an escape
 * between the runs. The NUL check comes before anything is appended, so a refused value leaves
 * `out` as it was.
 */
#include "db/copy_text.hpp"

#include <cstring>

namespace pavix::db {

bool append_copy_value(std::string& out, std::string_view utf8) {
  if (std::memchr(utf8.data(), '\0', utf8.size()) != nullptr) return false;
  out.reserve(out.size() + utf8.size());
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const char* escape = nullptr;
    switch (c) {
      case '\\':
        escape = "\\\\";
        break;
      case '\t':
        escape = "\\t";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\r':
        escape = "\\r";
        break;
      default:
        continue;
    }
    out.append(utf8.data() + plain_from, i - plain_from);
    out.append(escape);
    plain_from = i + 1;
  }
  // Adds what follows the last escape, or the whole value if there was none.
  out.append(utf8.data() + plain_from, utf8.size() - plain_from);
  return true;
}

}  // namespace pavix::db
