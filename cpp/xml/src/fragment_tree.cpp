/*
 * Parses an XML fragment held in memory into a flat tree and answers lookups on it. Tokenizer
 * events drive the builder, which copies names, values and text into one shared string buffer and
 * keeps only offset and size pairs; nodes, attributes and scopes refer to each other by index, so
 * they stay valid while the vectors grow. An element takes its parent's namespace scope and copies
 * it only when it declares something itself. Errors leave by exception, so a tree that reaches the
 * caller has one root and no element left open. The lookups only read.
 */
#include "xml/fragment_tree.hpp"

#include <algorithm>
#include <limits>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/byte_source.hpp"
#include "xml/characters.hpp"
#include "xml/errors.hpp"
#include "xml/limits.hpp"
#include "xml/markup.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::xml {

namespace {

// An empty piece counts as white space, since all_of holds for an empty range.
bool is_xml_space_only(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Callers must rule out kNone first, because a kind not tested here falls through to the
// forbidden-character error. Only the ']]>' error is given a position: the start of the piece plus
// the fault's offset in it.
[[noreturn]] void throw_text_fault(const TextFault& fault, std::string_view raw,
                                   std::uint64_t position) {
  if (fault.kind == TextFault::kInvalidUtf8) {
    throw_error(ErrorCode::xml_undecodable, "XML text", utf8_fault_reason(raw, fault));
  }
  if (fault.kind == TextFault::kCdataEnd) {
    throw SyntaxError("the sequence ']]>' is not permitted in text", position + fault.offset);
  }
  throw_forbidden_character("XML text", fault.code_point);
}

}  // namespace

// Builds a tree from tokenizer events; the tree's members are filled in place.
class FragmentTreeBuilder {
 public:
  // The tree must outlive the builder, which keeps a reference to it. Scope 0 has to exist before
  // the first start tag, because the root begins with scope 0 and indexes scopes_ with it.
  explicit FragmentTreeBuilder(FragmentTree& tree) : tree_(tree) {
    tree_.scopes_.emplace_back();  // scope 0: nothing declared
  }

  // Each event is used up before next() is called again, since that call resets the event and may
  // move the bytes its views point to.
  void run(std::string_view xml) {
    // The whole fragment fits the first buffer; one byte more lets the end be seen at once.
    Tokenizer tokenizer(memory_source(xml), std::min(xml.size() + 1, kReadBufferBytes));
    for (;;) {
      const Event& event = tokenizer.next();
      switch (event.kind) {
        case EventKind::kStartTag:
          start(event);
          break;
        // The tokenizer reports <a/> as one event, so the element is opened and closed in one go
        // and gets no text of its own.
        case EventKind::kEmptyTag:
          start(event);
          end(event);
          break;
        case EventKind::kEndTag:
          end(event);
          break;
        case EventKind::kText:
          on_text(event, true);
          break;
        case EventKind::kCData:
          // A CDATA section ends at its first ']]>', so its content cannot hold that sequence and
          // the check for it is switched off.
          on_text(event, false);
          break;
        case EventKind::kReference:
          on_reference(event);
          break;
        case EventKind::kDoctype:
          // With doctypes refused, a fragment can declare no entities, and only character
          // references and the predefined names need resolving.
          throw_error(ErrorCode::xml_fragment_doctype);
        case EventKind::kComment:
        case EventKind::kProcessingInstruction:
          // Comments and processing instructions leave no trace in the tree, but their characters
          // are still checked. The text on both sides joins into one run: in <a>x<!--c-->y</a> the
          // text of a is xy.
          check_other(event);
          break;
        case EventKind::kDeclaration:
          break;
        case EventKind::kEndOfInput:
          // No nodes means that no start tag ever came, as with empty input. A non-empty open_
          // means the input ended inside an element: <a><b></b> has a root, but a is still open.
          if (tree_.nodes_.empty()) throw_error(ErrorCode::xml_fragment_without_element);
          if (!open_.empty()) throw_error(ErrorCode::xml_fragment_unclosed);
          return;
      }
    }
  }

 private:
  using Span = FragmentTree::Span;
  using NodeIndex = FragmentTree::NodeIndex;

  // The text is copied, so the view may point into the tokenizer's buffer or a temporary. An
  // offset is returned rather than a pointer because later appends may move the bytes of strings_.
  Span store(std::string_view text) {
    Span span{static_cast<std::uint32_t>(tree_.strings_.size()),
              static_cast<std::uint32_t>(text.size())};
    tree_.strings_.append(text);
    return span;
  }

  // Where character data goes now: the open element's text until its first child, then the
  // last child's tail; nothing outside the root.
  Span* text_sink() {
    if (open_.empty()) return nullptr;
    auto& parent = tree_.nodes_[open_.back()];
    // In <a>x<b/>y</a>, x goes to the text of a, and y to the tail of b, which is by then the last
    // child of a. The pointer leads into nodes_ and holds only until another node is added.
    if (parent.last_child == FragmentTree::kNoNode) return &parent.text;
    return &tree_.nodes_[parent.last_child].tail;
  }

  // Adds one piece to a run that may come in several, since the tokenizer cuts long text and
  // reports references and CDATA sections apart. For a&amp;b the pieces a, & and b end up side by
  // side in strings_ while the size of the sink goes 1, 2, 3.
  void append_text(std::string_view piece, bool decoded_already, bool forbid_cdata_end,
                   std::uint64_t position) {
    Span* sink = text_sink();
    if (!sink) {
      // Outside the root no node can hold text, so white space is dropped and anything else is an
      // error.
      if (!is_xml_space_only(piece)) {
        throw SyntaxError("text outside the root element", position);
      }
      return;
    }
    std::string& strings = tree_.strings_;
    // A text span only grows at the end of the buffer: nothing else is stored between two
    // pieces of one run of character data.
    if (sink->size == 0) sink->offset = static_cast<std::uint32_t>(strings.size());
    // Growth is measured on the buffer because append_character_data, not piece.size(), decides
    // how many bytes are written.
    const std::size_t before = strings.size();
    if (decoded_already) {
      strings.append(piece);
    } else {
      const TextFault fault = append_character_data(strings, piece, forbid_cdata_end);
      if (fault.kind != TextFault::kNone) throw_text_fault(fault, piece, position);
    }
    // The limit applies to the whole run, not to one piece. The bytes are already appended when
    // this throws, but the exception then abandons the whole tree.
    const std::size_t grown = sink->size + (strings.size() - before);
    if (grown > kMaxTextBytes) {
      throw_error(ErrorCode::xml_text_too_long, kMaxTextBytes);
    }
    sink->size = static_cast<std::uint32_t>(grown);
  }

  void on_text(const Event& event, bool is_text) {
    append_text(event.content, false, is_text, event.begin);
  }

  void on_reference(const Event& event) {
    // This is stricter than for plain text: a literal space after the root is dropped, while &#32;
    // in the same place is an error.
    if (open_.empty()) throw SyntaxError("reference outside the root element", event.begin);
    std::string character;
    // The name still carries its '#', so &#65; is parsed as a number and gives A. Other names go
    // to predefined_entity, where a zero character means that the name is unknown.
    if (!event.name.empty() && event.name[0] == '#') {
      std::string reason;
      const std::optional<char32_t> c = parse_character_reference(event.name, reason);
      if (!c) throw_error(ErrorCode::xml_character_reference_invalid, reason);
      // The character has to be tested here, because append_text is told that it is already
      // decoded and checks nothing itself.
      if (!is_xml10_char(*c)) throw_forbidden_character("XML character reference", *c);
      append_utf8(character, *c);
    } else if (const char c = predefined_entity(event.name)) {
      character.push_back(c);
    } else {
      throw_error(ErrorCode::xml_entity_unresolved, event.name);
    }
    // The character is not scanned for markup again, so &lt; ends up as a plain '<' in the text.
    // The third argument has no effect once the piece counts as decoded.
    append_text(character, true, false, event.begin);
  }

  static void check_other(const Event& event) {
    const TextFault fault = check_xml10_text(event.content);
    if (fault.kind != TextFault::kNone) throw_text_fault(fault, event.content, event.begin);
  }

  // An empty result means no namespace. With xmlns="u" in force, <a b="1"/> puts a into u and
  // leaves b in none, because the default namespace does not apply to attributes. The view may
  // point into strings_, so callers store it before they append anything else.
  std::string_view namespace_for(std::string_view prefix,
                                 const std::vector<FragmentTree::Namespace>& scope, bool element) {
    // The xml prefix is bound without a declaration, and testing it first means that a declaration
    // in the scope cannot change it.
    if (prefix == "xml") return kXmlNamespace;
    if (prefix.empty() && !element) return {};
    for (const auto& declaration : scope) {
      if (tree_.view(declaration.prefix) == prefix) return tree_.view(declaration.name);
    }
    if (prefix.empty()) return {};
    throw_error(ErrorCode::xml_prefix_undeclared, prefix);
  }

  void start(const Event& event) {
    // No open element although nodes exist means the root has already closed, so <a/><b/> fails at
    // b.
    if (open_.empty() && !tree_.nodes_.empty()) {
      throw SyntaxError("content after the root element", event.begin);
    }
    // The largest index handed out is max - 2, so the cast below loses nothing.
    if (tree_.nodes_.size() >= std::numeric_limits<NodeIndex>::max() - 1) {
      throw_error(ErrorCode::xml_fragment_too_many_elements);
    }
    const NodeIndex parent = open_.empty() ? FragmentTree::kNoNode : open_.back();
    const NodeIndex index = static_cast<NodeIndex>(tree_.nodes_.size());
    std::uint32_t scope = parent == FragmentTree::kNoNode ? 0 : tree_.nodes_[parent].scope;

    // Declarations first: they apply to the element's own name and attributes.
    const std::vector<Attribute>& raw = *event.attributes;
    bool own_scope = false;
    for (const Attribute& attribute : raw) {
      if (!is_namespace_declaration(attribute.name)) continue;
      // The first declaration on an element copies the inherited scope and later ones add to that
      // copy, so the parent and its other children keep theirs. Elements without declarations
      // share the parent's scope by index.
      if (!own_scope) {
        std::vector<FragmentTree::Namespace> copy = tree_.scopes_[scope];
        tree_.scopes_.push_back(std::move(copy));
        scope = static_cast<std::uint32_t>(tree_.scopes_.size() - 1);
        own_scope = true;
      }
      // The default namespace is kept under an empty prefix. substr(6) drops "xmlns:", so xmlns:p
      // gives p.
      const std::string_view prefix =
          attribute.name == "xmlns" ? std::string_view() : attribute.name.substr(6);
      const std::string value = unescape_attribute_value(attribute.value, "XML attribute value");
      // Inherited declarations count towards the limit along with the element's own.
      if (tree_.scopes_[scope].size() >= kMaxNamespaceDeclarations) {
        throw_error(ErrorCode::xml_fragment_too_many_namespaces, kMaxNamespaceDeclarations);
      }
      const Span prefix_span = store(prefix);
      const Span name_span = store(value);
      auto& declarations = tree_.scopes_[scope];
      auto existing = std::find_if(declarations.begin(), declarations.end(),
                                   [&](const auto& d) { return tree_.view(d.prefix) == prefix; });
      // Overwriting keeps each prefix at most once in a scope, so namespace_for can stop at its
      // first match. An empty value, as in xmlns="", stays as an entry with an empty name and
      // hides the inherited default.
      if (existing != declarations.end()) {
        existing->name = name_span;
      } else {
        declarations.push_back({prefix_span, name_span});
      }
    }
    FragmentTree::Node node;
    node.parent = parent;
    node.scope = scope;
    node.name = store(event.name);
    const std::size_t colon = event.name.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : event.name.substr(0, colon);
    // The local name shares the bytes of the full name: for p:item stored at offset 100, name is
    // {100, 6} and local is {102, 4}.
    node.local = colon == std::string_view::npos
                     ? node.name
                     : Span{node.name.offset + static_cast<std::uint32_t>(colon + 1),
                            node.name.size - static_cast<std::uint32_t>(colon + 1)};
    const std::string_view element_namespace = namespace_for(prefix, tree_.scopes_[scope], true);
    node.namespace_name = element_namespace.empty() ? Span{} : store(element_namespace);

    // The attributes of one element lie side by side, because no other element is handled before
    // this one is done; a first index and a count are therefore enough to find them.
    node.first_attribute = static_cast<std::uint32_t>(tree_.attributes_.size());
    for (const Attribute& attribute : raw) {
      if (is_namespace_declaration(attribute.name)) continue;
      FragmentTree::Attribute stored;
      stored.name = store(attribute.name);
      const std::size_t attribute_colon = attribute.name.find(':');
      if (attribute_colon == std::string_view::npos) {
        // An unprefixed attribute keeps its default namespace span, which the lookups read as no
        // namespace.
        stored.local = stored.name;
      } else {
        stored.local = Span{stored.name.offset + static_cast<std::uint32_t>(attribute_colon + 1),
                            stored.name.size - static_cast<std::uint32_t>(attribute_colon + 1)};
        const std::string_view uri =
            namespace_for(attribute.name.substr(0, attribute_colon), tree_.scopes_[scope], false);
        stored.namespace_name = store(uri);
      }
      stored.value = store(unescape_attribute_value(attribute.value, "XML attribute value"));
      tree_.attributes_.push_back(stored);
    }
    node.attribute_count =
        static_cast<std::uint32_t>(tree_.attributes_.size()) - node.first_attribute;
    if (node.attribute_count > 0) check_expanded_names_unique(node);

    // The node joins the tree only once its name, scope and attributes are settled. The parent is
    // looked up again afterwards, because push_back may move nodes_ and leave an earlier reference
    // dangling.
    tree_.nodes_.push_back(node);
    if (parent != FragmentTree::kNoNode) {
      auto& parent_node = tree_.nodes_[parent];
      if (parent_node.last_child == FragmentTree::kNoNode) {
        parent_node.first_child = index;
      } else {
        tree_.nodes_[parent_node.last_child].next_sibling = index;
      }
      // last_child lets the next sibling be linked without a walk, and it is what text_sink uses
      // to tell text from tail.
      parent_node.last_child = index;
    }
    open_.push_back(index);
  }

  // Two prefixes bound to one namespace can make distinct written names one attribute.
  void check_expanded_names_unique(const FragmentTree::Node& node) {
    const auto* first = tree_.attributes_.data() + node.first_attribute;
    for (std::uint32_t a = 0; a < node.attribute_count; ++a) {
      // Attributes without a namespace can only clash by their written names, and the tokenizer
      // has refused those already. With p and q both bound to u, p:x and q:x both mean x in u and
      // are caught below.
      if (first[a].namespace_name.size == 0) continue;
      for (std::uint32_t b = a + 1; b < node.attribute_count; ++b) {
        if (tree_.view(first[a].local) == tree_.view(first[b].local) &&
            tree_.view(first[a].namespace_name) == tree_.view(first[b].namespace_name)) {
          throw_error(ErrorCode::xml_attributes_same_expanded_name);
        }
      }
    }
  }

  // The tokenizer matches end tags to open elements but lets one through when none is open.
  void end(const Event& event) {
    // The tokenizer matches end tags against open elements only while some are open.
    if (open_.empty()) throw SyntaxError("end tag without a start tag", event.begin);
    // The node stays in the tree. As its parent's last child it now receives the text that
    // follows, as its tail.
    open_.pop_back();
  }

  FragmentTree& tree_;
  // Indexes of the elements still open, root first; the last one is the parent of the next
  // element.
  std::vector<NodeIndex> open_;
};

FragmentTree FragmentTree::parse(std::string_view xml) {
  // Spans hold 32-bit offsets and sizes, so longer input is refused before any work is done.
  if (xml.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw_error(ErrorCode::xml_fragment_too_long, std::numeric_limits<std::uint32_t>::max());
  }
  FragmentTree tree;
  tree.strings_.reserve(xml.size());
  tree.nodes_.reserve(16);
  FragmentTreeBuilder(tree).run(xml);
  return tree;
}

// The prefix is what is left of the name without the local part and the colon: for p:item that is
// 6 - 4 - 1 = 1 byte. Equal sizes mean there is no colon, and without that test the subtraction
// would wrap around.
std::string_view FragmentTree::prefix(NodeIndex node) const {
  const Node& n = nodes_[node];
  if (n.local.size == n.name.size) return {};
  return view(Span{n.name.offset, n.name.size - n.local.size - 1});
}

// Looks at direct children only and ignores their namespace; the first match in document order
// wins.
FragmentTree::NodeIndex FragmentTree::find_child(NodeIndex node, std::string_view local) const {
  for (NodeIndex child = first_child(node); child != kNoNode; child = next_sibling(child)) {
    if (local_name(child) == local) return child;
  }
  return kNoNode;
}

std::span<const FragmentTree::Attribute> FragmentTree::attributes(NodeIndex node) const {
  const Node& n = nodes_[node];
  return std::span<const Attribute>(attributes_.data() + n.first_attribute, n.attribute_count);
}

// Finds only attributes in no namespace: if the element has p:id but no id, asking for id gives
// nullopt. A present but empty value gives an empty view instead.
std::optional<std::string_view> FragmentTree::attribute(NodeIndex node,
                                                        std::string_view local) const {
  for (const Attribute& a : attributes(node)) {
    if (a.namespace_name.size == 0 && view(a.local) == local) return view(a.value);
  }
  return std::nullopt;
}

// An empty namespace_name matches attributes without a namespace, so this form then finds what the
// two-argument one does.
std::optional<std::string_view> FragmentTree::attribute(NodeIndex node,
                                                        std::string_view namespace_name,
                                                        std::string_view local) const {
  for (const Attribute& a : attributes(node)) {
    if (view(a.namespace_name) == namespace_name && view(a.local) == local) return view(a.value);
  }
  return std::nullopt;
}

// Inherited declarations are included, because each scope is a complete list and not just a
// difference from its parent.
std::span<const FragmentTree::Namespace> FragmentTree::namespaces_in_scope(NodeIndex node) const {
  const auto& scope = scopes_[nodes_[node].scope];
  return std::span<const Namespace>(scope.data(), scope.size());
}

// For <a>x<b>y<c/>z</b>w</a> this collects x and y on the way down, then z as the tail of c and w
// as the tail of b on the way up, giving xyzw.
std::string FragmentTree::inner_text(NodeIndex node) const {
  std::string out(text(node));
  // Depth-first over the descendants without recursion (depth is bounded, but a loop is
  // just as clear).
  NodeIndex current = first_child(node);
  while (current != kNoNode) {
    out += text(current);
    if (has_children(current)) {
      current = first_child(current);
      continue;
    }
    // Leave finished elements upwards, collecting tails, until one has a next sibling.
    while (current != kNoNode) {
      out += tail(current);
      if (next_sibling(current) != kNoNode) {
        current = next_sibling(current);
        break;
      }
      current = parent(current);
      // Stopping here, before the loop adds another tail, keeps the text after node itself out of
      // the result.
      if (current == node) {
        current = kNoNode;
        break;
      }
    }
  }
  return out;
}

}  // namespace pavix::xml
