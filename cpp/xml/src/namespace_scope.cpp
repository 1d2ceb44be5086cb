/*
 * Keeps the namespace declarations of the open elements in one flat stack, outermost first. Each
 * enter needs a matching leave: enter notes the height of the stack and leave cuts it back to that
 * height. The generation counter moves whenever the stack changes.
 */
#include "xml/namespace_scope.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/characters.hpp"
#include "xml/limits.hpp"
#include "xml/markup.hpp"

namespace pavix::xml {

void NamespaceScope::enter(const std::vector<Attribute>& attributes) {
  marks_.push_back(declarations_.size());
  for (const Attribute& attribute : attributes) {
    if (!is_namespace_declaration(attribute.name)) continue;
    if (declarations_.size() == kMaxNamespaceDeclarations) {
      throw_error(ErrorCode::xml_too_many_namespaces, kMaxNamespaceDeclarations);
    }
    declarations_.emplace_back(std::string(attribute.name),
                               unescape_attribute_value(attribute.value, "XML attribute value"));
    ++generation_;
  }
}

void NamespaceScope::leave() {
  if (marks_.empty()) return;
  // An element that declared nothing leaves the generation as it was.
  if (declarations_.size() != marks_.back()) ++generation_;
  declarations_.resize(marks_.back());
  marks_.pop_back();
}

std::vector<std::pair<std::string, std::string>> NamespaceScope::in_scope() const {
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& [name, value] : declarations_) {
    bool replaced = false;
    for (auto& entry : result) {
      if (entry.first == name) {
        // Inner declarations come later in the stack, so overwriting lets the innermost one win.
        entry.second = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) result.emplace_back(name, value);
  }
  return result;
}

}  // namespace pavix::xml
