// A small XML document (one translation unit's markup, an inline segment) parsed whole into a
// compact element tree: every element with its name as written, its resolved namespace, its
// attributes (values decoded), the text before its first child ("text") and the text after
// its end tag ("tail"), and the namespace declarations in scope. All strings live in one
// buffer owned by the tree; nodes refer to them by offset, so a tree is a handful of
// allocations however many elements it holds, and walks over it touch no interpreter
// objects.
//
// The text model is the usual element-tree one: an element's text is the character data
// before its first child element, each child's tail the character data up to the next child
// or the parent's end tag. Character references and the five predefined entities are
// decoded, CDATA sections are text, line ends are normalised (CR LF and lone CR become LF),
// comments and processing instructions are skipped (the text around them joins).
// `xmlns` and `xmlns:*` are namespace declarations, never attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::xml {

// The namespace name of the reserved `xml` prefix (bound without a declaration).
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

class FragmentTree {
 public:
  using NodeIndex = std::uint32_t;
  static constexpr NodeIndex kNoNode = UINT32_MAX;

  // A piece of the tree's string buffer.
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  struct Attribute {
    Span name;            // as written: "xml:lang", "i"
    Span local;           // after the prefix
    Span namespace_name;  // empty for an attribute without prefix
    Span value;           // references replaced, white space normalised
  };

  // One declaration in scope: `prefix` empty for the default namespace.
  struct Namespace {
    Span prefix;
    Span name;
  };

  // Parses `xml`, which must be UTF-8 holding exactly one root element (white space,
  // comments and processing instructions may surround it; an XML declaration may lead).
  // Throws SyntaxError (a ValueError, "invalid XML: ...") for malformed markup, ValueError
  // for an undefined entity, an unbound prefix, a doctype, a character XML 1.0 forbids,
  // invalid UTF-8, or a breached limit of xml/limits.hpp; more than 4 GiB of input is
  // refused with ValueError too.
  static FragmentTree parse(std::string_view xml);

  NodeIndex root() const { return 0; }
  std::size_t node_count() const { return nodes_.size(); }

  std::string_view name(NodeIndex node) const { return view(nodes_[node].name); }
  std::string_view local_name(NodeIndex node) const { return view(nodes_[node].local); }
  // The prefix as written; empty when the name has none.
  std::string_view prefix(NodeIndex node) const;
  std::string_view namespace_name(NodeIndex node) const {
    return view(nodes_[node].namespace_name);
  }
  std::string_view text(NodeIndex node) const { return view(nodes_[node].text); }
  std::string_view tail(NodeIndex node) const { return view(nodes_[node].tail); }

  NodeIndex parent(NodeIndex node) const { return nodes_[node].parent; }
  NodeIndex first_child(NodeIndex node) const { return nodes_[node].first_child; }
  NodeIndex next_sibling(NodeIndex node) const { return nodes_[node].next_sibling; }
  bool has_children(NodeIndex node) const { return nodes_[node].first_child != kNoNode; }
  // The first child element whose local name is `local`, or kNoNode.
  NodeIndex find_child(NodeIndex node, std::string_view local) const;

  std::span<const Attribute> attributes(NodeIndex node) const;
  // The value of the attribute without namespace named `local`; nothing when absent.
  std::optional<std::string_view> attribute(NodeIndex node, std::string_view local) const;
  // The value of the attribute in namespace `namespace_name` named `local`.
  std::optional<std::string_view> attribute(NodeIndex node, std::string_view namespace_name,
                                            std::string_view local) const;

  // Declarations in scope at `node`, in the order first declared (an inner redeclaration of
  // a prefix takes the outer one's place with its own namespace name).
  std::span<const Namespace> namespaces_in_scope(NodeIndex node) const;

  // The element's text and, in document order, the text and tail of every descendant: all
  // character data inside the element (its own tail excluded).
  std::string inner_text(NodeIndex node) const;

  std::string_view view(Span span) const {
    return std::string_view(strings_).substr(span.offset, span.size);
  }

 private:
  struct Node {
    Span name;
    Span local;
    Span namespace_name;
    Span text;
    Span tail;
    NodeIndex parent = kNoNode;
    NodeIndex first_child = kNoNode;
    NodeIndex last_child = kNoNode;
    NodeIndex next_sibling = kNoNode;
    std::uint32_t first_attribute = 0;
    std::uint32_t attribute_count = 0;
    std::uint32_t scope = 0;  // index into scopes_
  };

  friend class FragmentTreeBuilder;

  std::string strings_;
  std::vector<Node> nodes_;
  std::vector<Attribute> attributes_;
  // Scope 0 is empty; an element that declares namespaces gets a new scope, the others share
  // their parent's.
  std::vector<std::vector<Namespace>> scopes_;
};

}  // namespace pavix::xml
