/*
 * Gathers a segment's text, codes and parts in reading order, and turns XML attributes and
 * namespaces into plain strings. Text and codes share one running position, so a code records
 * where it stands in the text. Pair ids are numbered by first use, from one list for given and
 * generated keys.
 */
#include "inline_codes/segment_codes.hpp"

#include <algorithm>

#include "pavix/text/utf8.hpp"

namespace pavix::inline_codes {

// The position counts code points, not bytes: "é" adds two bytes to the text but moves it by one.
void SegmentBuilder::append_text(std::string_view text) {
  if (text.empty()) return;
  content_.text += text;
  content_.parts.push_back({false, std::string(text)});
  position_ += text::code_point_count(text);
}

// After the text "ab", the first code gets order 0, id "c0" and position 2; its part carries the
// same id.
InlineCode& SegmentBuilder::add_code(std::string_view type) {
  InlineCode& code = content_.codes.emplace_back();
  code.order = content_.codes.size() - 1;
  code.id = "c" + std::to_string(code.order);
  code.type = std::string(type);
  code.position = position_;
  content_.parts.push_back({true, code.id});
  return code;
}

// Keys "a", "b", "a" give "p0", "p1", "p0".
std::string PairIds::normalize(std::string_view key) {
  for (const auto& [known, id] : entries_) {
    if (known == key) return id;
  }
  std::string id = "p" + std::to_string(entries_.size());
  entries_.emplace_back(std::string(key), id);
  return id;
}

// The stored entry raises the count, so the next new key gets another number.
std::string PairIds::generate() {
  const std::string number = std::to_string(entries_.size());
  std::string id = "p" + number;
  entries_.emplace_back("__generated_" + number, id);
  return id;
}

std::vector<std::pair<std::string, std::string>> expanded_attributes(
    const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex node) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto attributes = tree.attributes(node);
  out.reserve(attributes.size());
  for (const auto& attribute : attributes) {
    std::string name;
    if (attribute.namespace_name.size != 0) {
      name = "{";
      name += tree.view(attribute.namespace_name);
      name += '}';
    }
    name += tree.view(attribute.local);
    out.emplace_back(std::move(name), std::string(tree.view(attribute.value)));
  }
  return out;
}

std::string namespace_data(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex node) {
  const auto scope = tree.namespaces_in_scope(node);
  std::vector<std::string_view> used;
  const std::string_view own = tree.prefix(node);
  if (!own.empty()) used.push_back(own);
  for (const auto& attribute : tree.attributes(node)) {
    if (attribute.namespace_name.size == 0) continue;
    const std::string_view uri = tree.view(attribute.namespace_name);
    // An unprefixed attribute has no namespace in XML, so the default declaration is passed over
    // and the first prefix bound to the URI is taken.
    for (const auto& declaration : scope) {
      if (declaration.prefix.size != 0 && tree.view(declaration.name) == uri) {
        used.push_back(tree.view(declaration.prefix));
        break;
      }
    }
  }
  if (used.empty()) return {};
  std::string out = "pavix:xml-namespaces\n";
  bool first = true;
  // Walks the scope, so a prefix listed twice in `used` adds no second line.
  for (const auto& declaration : scope) {
    const std::string_view prefix = tree.view(declaration.prefix);
    if (prefix.empty() || std::find(used.begin(), used.end(), prefix) == used.end()) continue;
    if (!first) out += '\n';
    first = false;
    out += prefix;
    out += '=';
    out += tree.view(declaration.name);
  }
  return out;
}

}  // namespace pavix::inline_codes
