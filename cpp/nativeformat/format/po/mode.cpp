/*
 * Converts mode text to a PoMode and back to a name, and settles auto from a path. Aliases
 * collapse on parsing, so "msgid_as_id" comes back from po_mode_name as "target_as_source".
 */
#include "po/mode.hpp"

#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "placeholder/error.hpp"

namespace pavix::po {

PoMode parse_po_mode(std::string_view text) {
  if (text == "auto") return PoMode::auto_detect;
  if (text == "gettext" || text == "msgid_as_source") return PoMode::gettext;
  if (text == "source") return PoMode::source;
  if (text == "target_as_source" || text == "msgid_as_id") return PoMode::target_as_source;
  throw_error(ErrorCode::po_mode_unknown, placeholder::quote_display(text));
}

std::string_view po_mode_name(PoMode mode) {
  switch (mode) {
    case PoMode::auto_detect:
      return "auto";
    case PoMode::gettext:
      return "gettext";
    case PoMode::source:
      return "source";
    case PoMode::target_as_source:
      return "target_as_source";
  }
  return "auto";
}

PoMode resolve_po_mode(PoMode mode, std::string_view path) {
  if (mode != PoMode::auto_detect) return mode;
  // The dot is sought in the last component alone, so "a.pot/messages" has no extension and
  // resolves to gettext.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 must count as no extension, or a file named ".pot" would resolve to
  // source.
  if (name == ".." || dot == std::string_view::npos || dot == 0) return PoMode::gettext;
  const std::string_view extension = name.substr(dot + 1);
  // This test also keeps the three index reads below in bounds.
  if (extension.size() != 3) return PoMode::gettext;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const bool pot =
      lower(extension[0]) == 'p' && lower(extension[1]) == 'o' && lower(extension[2]) == 't';
  return pot ? PoMode::source : PoMode::gettext;
}

}  // namespace pavix::po
