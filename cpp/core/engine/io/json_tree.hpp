// A compact tree of the common subset of JSON that well-formed document dumps hold: null,
// booleans, integers that fit 64 bits, strings, arrays and objects with distinct member
// names. The dump readers build records straight from it; anything outside the subset
// (invalid JSON, fractions and exponents, larger integers, NaN and Infinity, repeated member
// names) is reported as unsupported so the caller can hand the text to the interpreter's
// full JSON decoder, which then decides and reports exactly as it always does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::io {

struct JsonNode {
  enum Kind : uint8_t { null, boolean, integer, string, array, object };
  Kind kind = null;
  bool truth = false;   // boolean
  int64_t number = 0;   // integer
  uint32_t offset = 0;  // string: start in the text arena; array, object: first child slot
  uint32_t length = 0;  // string: bytes; array: elements; object: members
};

class JsonTree {
 public:
  // Parses one complete JSON text (UTF-8; surrogates may be encoded as three bytes) with at
  // most `max_depth` containers open at once. Returns false when the text lies outside the
  // subset above; the tree is then unusable.
  bool parse(std::string_view utf8, size_t max_depth);

  const JsonNode& root() const { return nodes_[root_]; }
  // The text of a string node (UTF-8, surrogates as three bytes).
  std::string_view text(const JsonNode& node) const {
    return {arena_.data() + node.offset, node.length};
  }
  // Element `i` of an array node.
  const JsonNode& element(const JsonNode& array, size_t i) const {
    return nodes_[slots_[array.offset + i]];
  }
  // Key (a string node) and value of member `i` of an object node.
  const JsonNode& key(const JsonNode& object, size_t i) const {
    return nodes_[slots_[object.offset + 2 * i]];
  }
  const JsonNode& value(const JsonNode& object, size_t i) const {
    return nodes_[slots_[object.offset + 2 * i + 1]];
  }
  // The value of the member named `name`, or null when the object has none.
  const JsonNode* member(const JsonNode& object, std::string_view name) const;
  // Whether the value is false in the interpreter's truth test (null, false, 0, "", [], {}).
  static bool is_false(const JsonNode& node);

 private:
  std::vector<JsonNode> nodes_;
  std::vector<uint32_t> slots_;
  std::string arena_;
  uint32_t root_ = 0;
};

}  // namespace pavix::io
