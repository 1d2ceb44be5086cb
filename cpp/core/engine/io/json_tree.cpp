/*
 * Turns one complete JSON text into a flat tree by recursive descent. Nodes go in one vector, the
 * child indexes of containers in a second, and decoded string text in one arena; a node points
 * into the latter two by offset and length. Children are added before their container, so the root
 * comes last. Failure is a bare false with no reason, given for invalid JSON and also for valid
 * input this parser leaves to a fuller decoder, such as fractions or repeated keys. After a
 * failure the storage may hold a partial tree.
 */
#include "io/json_tree.hpp"

#include <algorithm>

#include "io/json_pull_reader.hpp"

namespace pavix::io {
namespace {

class Parser {
 public:
  Parser(std::string_view text, std::vector<JsonNode>& nodes, std::vector<uint32_t>& slots,
         std::string& arena, size_t max_depth)
      : text_(text), nodes_(nodes), slots_(slots), arena_(arena), max_depth_(max_depth) {}

  // Text left over after the root value is a failure, which is also how "truex" is refused: the
  // word matches, but the "x" remains.
  bool document(uint32_t& root) {
    skip_space();
    if (!value(0, root)) return false;
    skip_space();
    return at_ == text_.size();
  }

 private:
  void skip_space() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++at_;
    }
  }

  bool literal(std::string_view word) {
    // Near the end substr gives a shorter piece, which cannot equal the word, so no separate
    // length check is needed.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Hands back an index and not a pointer, because a later push_back may move the nodes.
  uint32_t add(JsonNode node) {
    nodes_.push_back(node);
    return static_cast<uint32_t>(nodes_.size() - 1);
  }

  bool value(size_t depth, uint32_t& index) {
    if (at_ >= text_.size()) return false;
    char c = text_[at_];
    JsonNode node;
    switch (c) {
      case '{':
        // Containers count from 1, so with max_depth 1 the text [1] is accepted and [[1]] is
        // refused.
        return object(depth + 1, index);
      case '[':
        return array(depth + 1, index);
      case '"':
        return string(index);
      case 't':
        node.kind = JsonNode::boolean;
        node.truth = true;
        if (!literal("true")) return false;
        break;
      case 'f':
        node.kind = JsonNode::boolean;
        if (!literal("false")) return false;
        break;
      case 'n':
        if (!literal("null")) return false;
        break;
      default:
        if (!integer(node)) return false;
    }
    index = add(node);
    return true;
  }

  // Integers of at most 18 digits; fractions, exponents and longer integers are left to
  // the full decoder, which keeps the interpreter's own number rules and limits.
  bool integer(JsonNode& node) {
    bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    size_t count = at_ - digits;
    // Eighteen digits stay below the int64_t maximum of about 9.2e18, so neither the sum nor its
    // negation can overflow. "0" is accepted, "01" and a bare "-" are not. at_ is not restored on
    // failure, since a false ends the whole parse.
    if (count == 0 || count > 18 || (count > 1 && text_[digits] == '0')) return false;
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      return false;
    int64_t magnitude = 0;
    for (size_t i = digits; i < at_; ++i) magnitude = magnitude * 10 + (text_[i] - '0');
    node.kind = JsonNode::integer;
    node.number = negative ? -magnitude : magnitude;
    return true;
  }

  // Called with at_ on the opening quote. Keys and string values both pass through here, so keys
  // are nodes too.
  bool string(uint32_t& index) {
    size_t end = at_ + 1;
    // A string without escapes is copied in one piece.
    while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' &&
           static_cast<unsigned char>(text_[end]) >= 0x20)
      ++end;
    if (end >= text_.size()) return false;
    JsonNode node;
    node.kind = JsonNode::string;
    node.offset = static_cast<uint32_t>(arena_.size());
    if (text_[end] == '"') {
      arena_.append(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
    } else {
      size_t close = end;
      while (close < text_.size() && text_[close] != '"') close += text_[close] == '\\' ? 2 : 1;
      if (close >= text_.size()) return false;
      std::optional<std::string> decoded = decode_json_string(text_.substr(at_, close - at_ + 1));
      if (!decoded) return false;
      arena_.append(*decoded);
      at_ = close + 1;
    }
    node.length = static_cast<uint32_t>(arena_.size() - node.offset);
    index = add(node);
    return true;
  }

  bool array(size_t depth, uint32_t& index) {
    if (depth > max_depth_) return false;
    ++at_;
    // Indexes are gathered locally because nested containers write their own slots meanwhile;
    // adding them at the end keeps one container's slots adjacent. For [1,[2,3]] the inner array
    // stores 1, 2 at offset 0 and becomes node 3, then the outer one stores 0, 3 at offset 2 and
    // becomes node 4.
    std::vector<uint32_t> elements;
    skip_space();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
    } else {
      for (;;) {
        skip_space();
        uint32_t element = 0;
        if (!value(depth, element)) return false;
        elements.push_back(element);
        skip_space();
        if (at_ >= text_.size()) return false;
        char c = text_[at_++];
        if (c == ']') break;
        // After a comma the loop needs another value, so "[1,]" fails in value().
        if (c != ',') return false;
      }
    }
    JsonNode node;
    node.kind = JsonNode::array;
    node.offset = static_cast<uint32_t>(slots_.size());
    node.length = static_cast<uint32_t>(elements.size());
    slots_.insert(slots_.end(), elements.begin(), elements.end());
    index = add(node);
    return true;
  }

  bool object(size_t depth, uint32_t& index) {
    if (depth > max_depth_) return false;
    ++at_;
    std::vector<uint32_t> members;
    skip_space();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
    } else {
      for (;;) {
        skip_space();
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        uint32_t key = 0, item = 0;
        if (!string(key)) return false;
        skip_space();
        if (at_ >= text_.size() || text_[at_++] != ':') return false;
        skip_space();
        if (!value(depth, item)) return false;
        members.push_back(key);
        members.push_back(item);
        skip_space();
        if (at_ >= text_.size()) return false;
        char c = text_[at_++];
        if (c == '}') break;
        if (c != ',') return false;
      }
    }
    if (has_repeated_key(members)) return false;
    JsonNode node;
    node.kind = JsonNode::object;
    node.offset = static_cast<uint32_t>(slots_.size());
    // The length counts members, while the slots hold two entries for each, key then value.
    node.length = static_cast<uint32_t>(members.size() / 2);
    slots_.insert(slots_.end(), members.begin(), members.end());
    index = add(node);
    return true;
  }

  std::string_view key_text(uint32_t key) const {
    const JsonNode& node = nodes_[key];
    return {arena_.data() + node.offset, node.length};
  }

  bool has_repeated_key(const std::vector<uint32_t>& members) const {
    size_t count = members.size() / 2;
    if (count < 2) return false;
    // The views point into the arena, which does not grow during this check. Sorting brings equal
    // keys together, so one pass over neighbours finds a repeat.
    std::vector<std::string_view> keys;
    keys.reserve(count);
    for (size_t i = 0; i < members.size(); i += 2) keys.push_back(key_text(members[i]));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }

  std::string_view text_;
  std::vector<JsonNode>& nodes_;
  std::vector<uint32_t>& slots_;
  std::string& arena_;
  size_t max_depth_;
  size_t at_ = 0;
};

}  // namespace

// Discards the previous tree, so nodes and text taken from it must no longer be used. The
// reservation is a guess of one node per 8 bytes; the vector still grows when there are more.
bool JsonTree::parse(std::string_view utf8, size_t max_depth) {
  nodes_.clear();
  slots_.clear();
  arena_.clear();
  nodes_.reserve(utf8.size() / 8 + 1);
  Parser parser(utf8, nodes_, slots_, arena_, max_depth);
  return parser.document(root_);
}

// `object` must be an object node, as the length of other kinds does not count members. The search
// is linear, and since parsing refuses repeated keys, the first match is the sole one. Gives null
// when the name is absent.
const JsonNode* JsonTree::member(const JsonNode& object, std::string_view name) const {
  for (size_t i = 0; i < object.length; ++i)
    if (text(key(object, i)) == name) return &value(object, i);
  return nullptr;
}

bool JsonTree::is_false(const JsonNode& node) {
  switch (node.kind) {
    case JsonNode::null:
      return true;
    case JsonNode::boolean:
      return !node.truth;
    case JsonNode::integer:
      return node.number == 0;
    default:
      // For strings, arrays and objects, empty means false; the string "0" has length 1 and is
      // therefore not false.
      return node.length == 0;
  }
}

}  // namespace pavix::io
