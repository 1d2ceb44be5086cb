/*
 * Turns the content of one element of a parsed tree into text interleaved with inline codes. A
 * Walk visits the children in document order and sends text and codes to one SegmentBuilder, so
 * the order of the calls is the order of the result. Each child is either a container, entered
 * recursively between an opening and a closing code, or an opaque code, whose inner text goes into
 * the code instead of the segment. A Walk serves one parse: content() runs first, then take()
 * hands over the result.
 */
#include "xliff/inline_codes.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "inline_codes/code_elements.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::xliff {
namespace {

using xml::FragmentTree;
using Node = FragmentTree::NodeIndex;

// The start of the namespace names of XLIFF 1.2 and 2.x.
constexpr std::string_view kXliffNamespacePrefix = "urn:oasis:names:tc:xliff:document:";

// Always walked as a pair of codes around their content, even when empty.
constexpr std::array<std::string_view, 4> kStructuralElements = {"g", "mrk", "pc", "sub"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string qualified_name(const FragmentTree& tree, Node node) {
  const std::string_view prefix = tree.prefix(node);
  std::string name;
  if (!prefix.empty()) {
    name.append(prefix);
    name.push_back(':');
  }
  name.append(tree.local_name(node));
  return name;
}

// Rebuilds the prefixed name from the attribute's namespace. Default declarations are skipped,
// since a default namespace never applies to attributes. A single prefix in scope for the
// namespace is used; with two, say `a` and `b`, the choice would be ambiguous and the name as
// written is kept. With none the local name stands alone.
std::string qualified_attribute_name(const FragmentTree& tree, Node node,
                                     const FragmentTree::Attribute& attribute) {
  const std::string_view ns = tree.view(attribute.namespace_name);
  const std::string_view local = tree.view(attribute.local);
  if (ns.empty()) return std::string(local);
  if (ns == xml::kXmlNamespace) return "xml:" + std::string(local);
  std::string_view only_prefix;
  int bound = 0;
  for (const FragmentTree::Namespace& declared : tree.namespaces_in_scope(node)) {
    const std::string_view prefix = tree.view(declared.prefix);
    if (prefix.empty() || tree.view(declared.name) != ns) continue;
    if (bound++ == 0) only_prefix = prefix;
  }
  if (bound == 1) return std::string(only_prefix) + ":" + std::string(local);
  if (bound > 1) {
    const std::string_view written = tree.view(attribute.name);
    return std::string(written.empty() ? local : written);
  }
  return std::string(local);
}

std::string_view single_code_type(std::string_view local) {
  if (local == "bpt" || local == "bx" || local == "sc") return inline_codes::kCustomOpen;
  if (local == "ept" || local == "ex" || local == "ec") return inline_codes::kCustomClose;
  return inline_codes::kCustomStandalone;
}

// `type` is read only when `ctype` is missing or empty. Both codes of a container come from the
// same node, so they agree: a `ctype` of "x-bold" gives "b.open" and then "b.close".
std::string_view semantic_type(const FragmentTree& tree, Node node, bool is_open) {
  std::optional<std::string_view> value = tree.attribute(node, "ctype");
  if (!value || value->empty()) value = tree.attribute(node, "type");
  const std::string kind = ascii_lower(value.value_or(""));
  if (kind == "b" || kind == "bold" || kind == "x-bold" || kind == "fmt:bold") {
    return is_open ? "b.open" : "b.close";
  }
  if (kind == "i" || kind == "italic" || kind == "x-italic" || kind == "fmt:italic") {
    return is_open ? "i.open" : "i.close";
  }
  if (kind == "em" || kind == "emphasis" || kind == "fmt:emphasis") {
    return is_open ? "em.open" : "em.close";
  }
  if (kind == "strong" || kind == "fmt:strong") {
    return is_open ? "strong.open" : "strong.close";
  }
  return is_open ? inline_codes::kCustomOpen : inline_codes::kCustomClose;
}

// The order of the tests matters. The structural names count in whatever namespace they stand; an
// element of a foreign namespace is then judged by content alone, so a foreign `ph` holding text
// is walked. An element with no namespace is treated like one of XLIFF's own.
bool is_container(const FragmentTree& tree, Node node) {
  const std::string_view local = tree.local_name(node);
  if (listed(kStructuralElements, local)) return true;
  const bool has_content = !tree.text(node).empty() || tree.has_children(node);
  const std::string_view ns = tree.namespace_name(node);
  if (!ns.empty() && ns.substr(0, kXliffNamespacePrefix.size()) != kXliffNamespacePrefix) {
    return has_content;
  }
  return has_content && !inline_codes::is_code_element(local);
}

// One parse: the state that lives for a single `source` or `target`. Containers are walked
// recursively, as deep as the tree, whose nesting the parser bounds (xml/limits.hpp).
class Walk {
 public:
  explicit Walk(const FragmentTree& tree) : tree_(tree) {}

  // For a `source` holding "Hi ", a `g` around "bold", and "!", the segment receives "Hi ", an
  // opening code, "bold", a closing code and "!". Both codes carry as original text only what
  // stands before the container's first child, here "bold".
  void content(Node element, bool with_own_code) {
    std::optional<std::string> leading;
    if (!tree_.text(element).empty()) leading = std::string(tree_.text(element));
    if (with_own_code) add_code(element, semantic_type(tree_, element, true), leading);
    segment_.append_text(tree_.text(element));
    for (Node child = tree_.first_child(element); child != FragmentTree::kNoNode;
         child = tree_.next_sibling(child)) {
      if (is_container(tree_, child)) {
        content(child, true);
      } else {
        // The whole text of an opaque code, nested elements' text included, so that the
        // native code it carries can be written back complete.
        std::optional<std::string> original;
        std::string inner = tree_.inner_text(child);
        if (!inner.empty()) original = std::move(inner);
        add_code(child, single_code_type(tree_.local_name(child)), std::move(original));
      }
      // The tail is the text after the child's end tag; it belongs to this element, whichever
      // branch handled the child.
      segment_.append_text(tree_.tail(child));
    }
    if (with_own_code) {
      add_code(element, semantic_type(tree_, element, false), std::move(leading));
    }
  }

  SegmentContent take() { return segment_.finish(); }

 private:
  // `rid` comes first so that two single codes with different `id` values but one `rid` hand the
  // same value to normalize(). A container's closing code asks again with the same node, so both
  // its codes start from one value too. `ctype` is the last resort; without it there is no pair
  // id.
  std::optional<std::string> pair_id(Node node) {
    for (const char* name : {"rid", "id", "xid"}) {
      const std::optional<std::string_view> value = tree_.attribute(node, name);
      if (value && !value->empty()) return pair_ids_.normalize(*value);
    }
    const std::optional<std::string_view> ctype = tree_.attribute(node, "ctype");
    if (!ctype) return std::nullopt;
    return pair_ids_.normalize(*ctype);
  }

  void add_code(Node node, std::string_view type, std::optional<std::string> original_text) {
    std::optional<std::string> pair = pair_id(node);
    InlineCode& code = segment_.add_code(type);
    for (const FragmentTree::Attribute& attribute : tree_.attributes(node)) {
      std::string name = qualified_attribute_name(tree_, node, attribute);
      std::string value(tree_.view(attribute.value));
      // An attribute reduced to its local name can meet a plain one of that name; the later value
      // then replaces the earlier, whose position is kept.
      auto same = std::find_if(code.attributes.begin(), code.attributes.end(),
                               [&](const auto& entry) { return entry.first == name; });
      if (same != code.attributes.end()) {
        same->second = std::move(value);
      } else {
        code.attributes.emplace_back(std::move(name), std::move(value));
      }
    }
    code.attribute_data = inline_codes::namespace_data(tree_, node);
    code.pair_id = std::move(pair);
    code.original_name = qualified_name(tree_, node);
    code.original_text = std::move(original_text);
  }

  const FragmentTree& tree_;
  inline_codes::SegmentBuilder segment_;
  inline_codes::PairIds pair_ids_;
};

}  // namespace

SegmentContent parse_inline(const FragmentTree& tree, Node element) {
  Walk walk(tree);
  walk.content(element, false);
  return walk.take();
}

SegmentContent parse_inline_fast(const FragmentTree& tree, Node element) {
  if (tree.has_children(element)) return parse_inline(tree, element);
  SegmentContent content;
  content.text = std::string(tree.text(element));
  return content;
}

}  // namespace pavix::xliff
