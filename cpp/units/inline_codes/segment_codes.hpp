// The inline-code triple every XML reader hands out for one segment: the plain text, the
// codes (one per inline element, or two for a container: open and close) and the parts that
// interleave text runs with references to the codes. The numbering rules are common to the
// TMX and XLIFF readers:
// - code ids are "c" followed by the code's order number (0, 1, ... in document order);
// - a code's position counts the code points of plain text before it;
// - pair ids are "p" followed by the number of distinct pair keys seen before in the same
//   segment, so every segment numbers its pairs afresh.
// The XML-specific helpers (attributes by expanded name, the namespace data of an element)
// read a fragment tree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/fragment_tree.hpp"

namespace pavix::inline_codes {

// The TieType values the readers use.
inline constexpr std::string_view kCustomOpen = "custom.open";
inline constexpr std::string_view kCustomClose = "custom.close";
inline constexpr std::string_view kCustomStandalone = "custom.standalone";

struct InlineCode {
  std::string id;                                                 // "c<order>"
  std::string type;                                               // a TieType value
  std::vector<std::pair<std::string, std::string>> attributes{};  // expanded name, value
  std::string attribute_data{};                                   // see namespace_data
  std::size_t position = 0;
  std::size_t order = 0;
  std::optional<std::string> pair_id{};
  std::string original_name{};
  std::optional<std::string> original_text{};
};

struct SegmentPart {
  bool is_code = false;
  std::string value;  // the text run, or the code id
};

struct SegmentContent {
  std::string text;
  // False for a segment read without structure (no child elements): then `codes` and
  // `parts` are empty and stand for "no tag map, no parts".
  bool structured = false;
  std::vector<InlineCode> codes;
  std::vector<SegmentPart> parts;
};

// Collects one segment's triple in document order.
class SegmentBuilder {
 public:
  SegmentBuilder() { content_.structured = true; }

  // Appends a text run (nothing for an empty one) and counts its code points.
  void append_text(std::string_view text);
  // Adds the next code with its id, position and order filled and a part referring to it.
  InlineCode& add_code(std::string_view type);

  std::size_t order() const { return content_.codes.size(); }
  std::size_t position() const { return position_; }
  InlineCode& code(std::size_t order) { return content_.codes[order]; }

  SegmentContent finish() { return std::move(content_); }

 private:
  SegmentContent content_;
  std::size_t position_ = 0;
};

// The pair ids of one segment.
class PairIds {
 public:
  // The id given to `key` before, else "p<number of keys so far>", remembered for `key`.
  std::string normalize(std::string_view key);
  // A fresh id for a pair without a key: "p<number of keys so far>", which takes a place in
  // the numbering under the key "__generated_<that number>".
  std::string generate();

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // few per segment: a list
};

// Every attribute of `node` as (name, value): an attribute in a namespace is named
// "{namespace}local", one without by its local name.
std::vector<std::pair<std::string, std::string>> expanded_attributes(
    const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex node);

// The namespace text of the prefixes `node` and its attributes are written with: empty when
// neither uses a prefix bound in scope; otherwise "pavix:xml-namespaces", a line feed, and one
// "prefix=namespace" line per used prefix (joined by line feeds) in the order of the
// declarations in scope. A namespaced attribute uses the first prefix in scope bound to its
// namespace; the default namespace is never listed.
std::string namespace_data(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex node);

}  // namespace pavix::inline_codes
