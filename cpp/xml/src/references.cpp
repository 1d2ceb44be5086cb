/*
 * Turns the name of a reference, without its '&' and ';', into the UTF-8 text it stands for: #65
 * gives A and amp gives &. A malformed number or an unknown name throws.
 */
#include "xml/references.hpp"

#include <optional>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/characters.hpp"

namespace pavix::xml {

std::string resolve_entity_reference(std::string_view name) {
  std::string text;
  if (!name.empty() && name[0] == '#') {
    std::string reason;
    const std::optional<char32_t> c = parse_character_reference(name, reason);
    if (!c) throw_error(ErrorCode::xml_character_reference_invalid, reason);
    append_utf8(text, *c);
  } else if (const char c = predefined_entity(name)) {
    text.push_back(c);
  } else {
    throw_error(ErrorCode::xml_entity_unresolved, name);
  }
  return text;
}

}  // namespace pavix::xml
