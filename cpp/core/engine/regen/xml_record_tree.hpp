// One record of a streamed XML document (a `trans-unit`, a `tu`) as a small tree that a
// rewrite edits in place and the record writer serialises: names keep the prefix they were
// written with beside their namespace, text runs and entity references stay separate nodes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::regen::xml {

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// A name as written: prefix (empty for none), local part, and its namespace when it has one.
struct QName {
  std::string prefix;
  std::string local;
  std::string href;
  bool has_namespace = false;
};

// `xmlns:prefix="href"`, or `xmlns="href"` with an empty prefix.
struct NamespaceDeclaration {
  std::string prefix;
  std::string href;
};

struct Attribute {
  QName name;
  std::string value;
  // The value as a record writes it when it holds entity references, which stay references
  // there ("&e;"), escaped; empty otherwise.
  std::string markup;
};

enum class NodeKind { element, text, entity_reference, comment, processing_instruction };

// Where an element read from the original stands in the original's (UTF-8) bytes, as
// absolute offsets: its start tag and its end tag (for an empty element, the start tag
// again). A rewritten record is spliced from these, so only what the rewrite changed is new.
struct SourceSpan {
  std::size_t start_begin = 0;
  std::size_t start_end = 0;
  std::size_t end_begin = 0;
  std::size_t end_end = 0;
  bool empty = false;
};

struct Node {
  NodeKind kind = NodeKind::element;
  // The element's name; a processing instruction's target or an entity's name in `local`.
  QName name;
  std::vector<NamespaceDeclaration> namespaces;
  std::vector<Attribute> attributes;
  // Character data, a comment's content or a processing instruction's data.
  std::string text;
  std::vector<std::unique_ptr<Node>> children;
  // Set on the elements of a record copied from a UTF-8 (or faithfully decoded) original.
  std::optional<SourceSpan> span;
  // The rewrite replaced this element's content with content of another form.
  bool content_replaced = false;
  // The rewrite made this node (a new target and the white space before it).
  bool added = false;

  static std::unique_ptr<Node> element(QName name);
  static std::unique_ptr<Node> text_node(std::string text);

  // The first direct child element with local name `local`, any namespace; null when none.
  Node* find_child(std::string_view local) const;
  // The value of the attribute named `local` outside any namespace; null when absent.
  const std::string* attribute(std::string_view local) const;
  // The value of `local` in the XML namespace (xml:lang); null when absent.
  const std::string* xml_attribute(std::string_view local) const;
  // Appends character data, joined to a text node that ends the content.
  void append_text(std::string_view value);
};

// The prefix bindings in force, innermost last; a later entry shadows an earlier one.
class NamespaceScope {
 public:
  void push(const std::vector<NamespaceDeclaration>& declarations);
  void pop(std::size_t count);
  std::size_t size() const { return bindings_.size(); }
  // The href bound to `prefix`, or null.
  const std::string* href_of(std::string_view prefix) const;
  // A prefix bound to `href` and not shadowed, innermost first; false when there is none.
  bool prefix_of(std::string_view href, std::string& prefix) const;

 private:
  std::vector<NamespaceDeclaration> bindings_;
};

// Places `element` in `href`: a prefix in force in `scope` for it when there is one, else a
// new declaration "ns0" (or the next free number) on the element itself.
void bind_namespace(Node& element, std::string_view href, const NamespaceScope& scope);

// The serialised record: its own declarations less those `outer` already holds, then every
// node as written (empty elements as "<a/>"), character data escaped, entity references kept.
void write_record(const Node& record, const NamespaceScope& outer, std::string& out);
// `with_notes` false leaves comments and processing instructions out (an element that holds
// nothing else is written empty): the node as a reader of the document's text sees it.
void write_node(const Node& node, std::string& out, bool with_notes = true);

void append_escaped_text(std::string_view text, std::string& out);
void append_escaped_attribute(std::string_view value, std::string& out);
void append_qname(const QName& name, std::string& out);

// Unicode code points in UTF-8 text.
std::size_t code_points(std::string_view text);

}  // namespace pavix::regen::xml
