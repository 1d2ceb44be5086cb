// How PO texts become unit texts: gettext (msgid source, msgstr target), source (msgid
// only, for templates), target_as_source (msgstr, else msgid, as the source). Auto picks
// source for ".pot" files and gettext otherwise when the file is opened.
#pragma once

#include <cstdint>
#include <string_view>

namespace pavix::po {

enum class PoMode : std::uint8_t { auto_detect, gettext, source, target_as_source };

// "auto"; "gettext" or "msgid_as_source"; "source"; "target_as_source" or "msgid_as_id"
// (exact case). Throws pavix::ValueError "PO mode must be 'auto', 'gettext', 'source', or
// 'target_as_source', got <text in double quotes>" for any other text.
PoMode parse_po_mode(std::string_view text);

// The resolved mode's name: "gettext", "source" or "target_as_source" ("auto" for auto).
std::string_view po_mode_name(PoMode mode);

// Auto becomes source when the path's last component has the extension "pot" in any case
// (the text after its last dot, exactly three characters; ".." and a name whose only dot is
// its first character have none), gettext otherwise. Other modes are returned unchanged.
PoMode resolve_po_mode(PoMode mode, std::string_view path);

}  // namespace pavix::po
