// Resolution of a translated target that came back as plain text with the source's tokens
// in it: each token is matched against the projection recorded in the source's tag map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "placeholder/tagged_text.hpp"

namespace pavix::placeholder {

// Built once per unit from the source tag map as it stood before resolution.
class TargetContext {
 public:
  // Fails (unwinding) when the first projected source entry carries a broken token.
  explicit TargetContext(unit::TagMap source_tag_map);
  TargetContext(const TargetContext&) = delete;  // the index points into the held map
  TargetContext& operator=(const TargetContext&) = delete;

  // None when the text holds no token of the source (the target stays as it is); else the
  // resolved text with its parts and the source's inline entries. Unwinds on failure.
  std::optional<TaggedText> resolve(std::string_view target);

 private:
  struct IndexEntry {
    const std::string* key;
    const unit::TagMapEntry* entry;
    std::string token;
    bool inline_code;
  };

  void build_index();

  unit::TagMap source_;
  std::optional<std::string> needle_;
  bool indexed_ = false;
  std::vector<IndexEntry> index_;
  std::unordered_map<std::string, size_t> by_token_;
};

}  // namespace pavix::placeholder
