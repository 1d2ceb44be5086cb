/*
 * Writes the tags of nested elements to a string, with a stack of frames holding what each open
 * element needs until it is closed. Opening settles all declarations and prefixes before it
 * writes, because naming an attribute can still add a declaration. The caller's scope tells which
 * declarations are already in force, while each frame's flat list tells which prefix a name gets.
 * Closing undoes the latest open in both, so calls must nest and share one scope.
 */
#include "regen/xml_copied_elements.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

namespace pavix::regen::xml {

namespace {

using Binding = CopiedElements::FlatBinding;

Binding* find_binding(std::vector<Binding>& flat, std::string_view href) {
  for (auto& binding : flat)
    if (binding.href == href) return &binding;
  return nullptr;
}

struct NewDeclaration {
  std::string first;  // "" for the default namespace, "xmlns" for a prefix
  std::string second;
  std::string href;
  bool operator<(const NewDeclaration& other) const {
    return std::tie(first, second, href) < std::tie(other.first, other.second, other.href);
  }
};

// Looks the namespace up in `flat` and makes up a prefix when it is absent: with ns0 taken, the
// next is ns1. The new binding joins `flat` as well as `declarations`, so later names in this
// namespace reuse it without a second declaration.
std::optional<std::string> prefix_for(std::string_view href, std::vector<Binding>& flat,
                                      std::vector<NewDeclaration>& declarations) {
  if (Binding* binding = find_binding(flat, href)) return binding->prefix;
  for (int number = 0;; ++number) {
    std::string prefix = "ns" + std::to_string(number);
    const bool taken = std::any_of(flat.begin(), flat.end(), [&prefix](const Binding& b) {
      return b.prefix.has_value() && *b.prefix == prefix;
    });
    if (taken) continue;
    declarations.push_back({"xmlns", prefix, std::string(href)});
    flat.push_back({std::string(href), prefix});
    return prefix;
  }
}

void append_prefixed(const std::optional<std::string>& prefix, std::string_view local,
                     std::string& out) {
  if (prefix.has_value() && !prefix->empty()) {
    out += *prefix;
    out += ':';
  }
  out += local;
}

}  // namespace

void CopiedElements::open(Node element, NamespaceScope& scope, std::string& out) {
  Frame frame;
  frame.element = std::move(element);
  const Node& node = frame.element;
  // The bindings the element adds, one prefix per namespace (the last declared wins).
  std::vector<Binding> own;
  for (const auto& declaration : node.namespaces) {
    if (declaration.href == kXmlNamespace) continue;
    const std::string* inherited = scope.href_of(declaration.prefix);
    // Repeating a binding already in force adds nothing to the tag.
    if (inherited != nullptr && *inherited == declaration.href) continue;
    std::optional<std::string> prefix;
    if (!declaration.prefix.empty()) prefix = declaration.prefix;
    if (Binding* known = find_binding(own, declaration.href))
      known->prefix = prefix;
    else
      own.push_back({declaration.href, prefix});
  }
  std::vector<NewDeclaration> declarations;
  for (const auto& binding : own) {
    if (binding.prefix.has_value())
      declarations.push_back({"xmlns", *binding.prefix, binding.href});
    else
      declarations.push_back({"", "xmlns", binding.href});
  }
  frame.flat = own;
  if (!frames_.empty()) {
    // Nested elements see the outer bindings through this merge. If the parent bound a namespace
    // to p and this element declares it as the default, the name is still written with p, although
    // the default declaration is written too.
    for (const auto& inherited : frames_.back().flat) {
      Binding* known = find_binding(frame.flat, inherited.href);
      if (known == nullptr)
        frame.flat.push_back(inherited);
      else if (!known->prefix.has_value())
        known->prefix = inherited.prefix;
    }
  }
  std::optional<std::string> prefix;
  if (node.name.has_namespace) prefix = prefix_for(node.name.href, frame.flat, declarations);
  std::vector<std::pair<std::optional<std::string>, const Attribute*>> attributes;
  for (const auto& attribute : node.attributes) {
    std::optional<std::string> attribute_prefix;
    if (attribute.name.has_namespace && attribute.name.href == kXmlNamespace)
      attribute_prefix = "xml";
    else if (attribute.name.has_namespace)
      attribute_prefix = prefix_for(attribute.name.href, frame.flat, declarations);
    attributes.emplace_back(std::move(attribute_prefix), &attribute);
  }
  // Sorting has to wait until here, since prefix_for may have added declarations above. The empty
  // first part puts a default namespace ahead of the prefixed ones.
  std::sort(declarations.begin(), declarations.end());

  out += '<';
  append_prefixed(prefix, node.name.local, out);
  for (const auto& declaration : declarations) {
    out += ' ';
    append_prefixed(declaration.first, declaration.second, out);
    out += "=\"";
    append_escaped_attribute(declaration.href, out);
    out += '"';
  }
  for (const auto& [attribute_prefix, attribute] : attributes) {
    out += ' ';
    append_prefixed(attribute_prefix, attribute->name.local, out);
    out += "=\"";
    append_escaped_attribute(attribute->value, out);
    out += '"';
  }
  out += '>';
  frame.end_tag = "</";
  append_prefixed(prefix, node.name.local, frame.end_tag);
  frame.end_tag += '>';
  // Counts the skipped declarations too, because `scope` receives them all and close must pop the
  // same number.
  frame.scope_bindings = node.namespaces.size();
  // `node` refers into `frame`, so this has to run before the frame is moved onto the stack.
  scope.push(node.namespaces);
  frames_.push_back(std::move(frame));
}

// Call it only while an element is open.
Node CopiedElements::close(NamespaceScope& scope, std::string& out) {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  out += frame.end_tag;
  scope.pop(frame.scope_bindings);
  return std::move(frame.element);
}

}  // namespace pavix::regen::xml
