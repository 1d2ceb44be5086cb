/*
 * Provides the node tree a record is edited in, the namespace bindings around it and the
 * serialiser that turns nodes back into markup. Elements are written by write_element(), which
 * calls write_node() for its children and so recurses through the tree. Only the outermost element
 * passed to write_record() has its declarations compared with the surrounding scope; further down
 * they are written as the nodes carry them.
 */
#include "regen/xml_record_tree.hpp"

#include <algorithm>

#include "pavix/text/xml_escape.hpp"

namespace pavix::regen::xml {

std::unique_ptr<Node> Node::element(QName name) {
  auto node = std::make_unique<Node>();
  node->name = std::move(name);
  return node;
}

std::unique_ptr<Node> Node::text_node(std::string text) {
  auto node = std::make_unique<Node>();
  node->kind = NodeKind::text;
  node->text = std::move(text);
  return node;
}

// Looks at direct children only and returns the first match, whatever its namespace. The pointer
// is owned by this node.
Node* Node::find_child(std::string_view local) const {
  for (const auto& child : children)
    if (child->kind == NodeKind::element && child->name.local == local) return child.get();
  return nullptr;
}

// Attributes in a namespace are passed over, so asking for "lang" does not find xml:lang;
// xml_attribute() does that.
const std::string* Node::attribute(std::string_view local) const {
  for (const auto& attribute : attributes)
    if (!attribute.name.has_namespace && attribute.name.local == local) return &attribute.value;
  return nullptr;
}

const std::string* Node::xml_attribute(std::string_view local) const {
  for (const auto& attribute : attributes)
    if (attribute.name.has_namespace && attribute.name.href == kXmlNamespace &&
        attribute.name.local == local)
      return &attribute.value;
  return nullptr;
}

void Node::append_text(std::string_view value) {
  if (value.empty()) return;
  // Extending the last text node keeps a run of text in one node even when the parser delivers it
  // in pieces.
  if (!children.empty() && children.back()->kind == NodeKind::text) {
    children.back()->text += value;
    return;
  }
  children.push_back(text_node(std::string(value)));
}

void NamespaceScope::push(const std::vector<NamespaceDeclaration>& declarations) {
  bindings_.insert(bindings_.end(), declarations.begin(), declarations.end());
}

void NamespaceScope::pop(std::size_t count) {
  // Popping more than is held empties the list instead of wrapping below zero.
  bindings_.resize(bindings_.size() - std::min(count, bindings_.size()));
}

const std::string* NamespaceScope::href_of(std::string_view prefix) const {
  // Searching from the back makes the innermost binding of a prefix win.
  for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding)
    if (binding->prefix == prefix) return &binding->href;
  return nullptr;
}

bool NamespaceScope::prefix_of(std::string_view href, std::string& prefix) const {
  for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
    if (binding->href != href) continue;
    // A prefix may have been bound again further in. If a means urn:x outside and urn:y inside,
    // the search for urn:x reaches the outer a, but href_of("a") gives urn:y, so that prefix
    // cannot be used.
    const std::string* bound = href_of(binding->prefix);
    if (bound != nullptr && *bound == href) {
      prefix = binding->prefix;
      return true;
    }
  }
  return false;
}

// Reuses a prefix already in force for the namespace, which may be the empty one of a default
// namespace. Otherwise it declares a new prefix on the element itself.
void bind_namespace(Node& element, std::string_view href, const NamespaceScope& scope) {
  element.name.href = std::string(href);
  element.name.has_namespace = true;
  if (scope.prefix_of(href, element.name.prefix)) return;
  // Takes the first free number: with ns0 and ns1 bound in the scope, the element gets ns2.
  for (int number = 0;; ++number) {
    std::string prefix = "ns" + std::to_string(number);
    if (scope.href_of(prefix) != nullptr) continue;
    element.name.prefix = prefix;
    element.namespaces.push_back({std::move(prefix), std::string(href)});
    return;
  }
}

namespace {

void append_escaped(std::string_view text, std::string& out, bool attribute) {
  if (attribute)
    text::append_xml_escaped<text::kXmlAttribute>(out, text);
  else
    text::append_xml_escaped<text::kXmlText>(out, text);
}

void append_declaration(const NamespaceDeclaration& declaration, std::string& out) {
  out += declaration.prefix.empty() ? " xmlns" : " xmlns:";
  out += declaration.prefix;
  out += "=\"";
  append_escaped_attribute(declaration.href, out);
  out += '"';
}

bool is_note(const Node& node) {
  return node.kind == NodeKind::comment || node.kind == NodeKind::processing_instruction;
}

void write_element(const Node& element, const NamespaceScope* outer, std::string& out,
                   bool with_notes) {
  out += '<';
  append_qname(element.name, out);
  for (const auto& declaration : element.namespaces) {
    if (outer != nullptr) {
      const std::string* inherited = outer->href_of(declaration.prefix);
      // A declaration is redundant only if the same prefix already means the same namespace
      // outside; one that binds the prefix to something else must be written.
      if (inherited != nullptr && *inherited == declaration.href) continue;
    }
    append_declaration(declaration, out);
  }
  for (const auto& attribute : element.attributes) {
    out += ' ';
    append_qname(attribute.name, out);
    out += "=\"";
    // The markup is already escaped and holds entity references; escaping it again would turn &e;
    // into &amp;e;.
    if (attribute.markup.empty())
      append_escaped_attribute(attribute.value, out);
    else
      out += attribute.markup;
    out += '"';
  }
  // With notes left out, an element that holds nothing but comments and processing instructions is
  // also written as an empty tag.
  const bool empty =
      std::all_of(element.children.begin(), element.children.end(),
                  [with_notes](const auto& child) { return !with_notes && is_note(*child); });
  if (empty) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& child : element.children) write_node(*child, out, with_notes);
  out += "</";
  append_qname(element.name, out);
  out += '>';
}

}  // namespace

void append_escaped_text(std::string_view text, std::string& out) {
  append_escaped(text, out, false);
}

void append_escaped_attribute(std::string_view value, std::string& out) {
  append_escaped(value, out, true);
}

void append_qname(const QName& name, std::string& out) {
  if (!name.prefix.empty()) {
    out += name.prefix;
    out += ':';
  }
  out += name.local;
}

void write_node(const Node& node, std::string& out, bool with_notes) {
  if (!with_notes && is_note(node)) return;
  switch (node.kind) {
    case NodeKind::element:
      write_element(node, nullptr, out, with_notes);
      return;
    case NodeKind::text:
      append_escaped_text(node.text, out);
      return;
    case NodeKind::entity_reference:
      out += '&';
      out += node.name.local;
      out += ';';
      return;
    case NodeKind::comment:
      out += "<!--";
      out += node.text;
      out += "-->";
      return;
    case NodeKind::processing_instruction:
      out += "<?";
      out += node.name.local;
      // The separating space is written only when there is content, so a bare target gives <?a?>.
      if (!node.text.empty()) {
        out += ' ';
        out += node.text;
      }
      out += "?>";
      return;
  }
}

void write_record(const Node& record, const NamespaceScope& outer, std::string& out) {
  if (record.kind == NodeKind::element)
    write_element(record, &outer, out, true);
  else
    write_node(record, out);
}

std::size_t code_points(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes C3 A9
  // count as one character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

}  // namespace pavix::regen::xml
