// Resolution of a translated target that came back as plain text with the source's tokens
// in it: each token is matched against the projection recorded in the source's tag map and,
// for an edited target, first against the target's own (its tokens are numbered by the
// source's, so a token means the same placeholder in both).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "placeholder/tagged_text.hpp"

namespace pavix::placeholder {

// Built once per unit from the source tag map as it stood before resolution, or for one
// edited target from the source's map and the target's own.
class TargetContext {
 public:
  // Fails (unwinding) when the first projected entry carries a broken token. A token takes
  // the code of `own_tag_map` where that map has it, else the source's; a text must hold
  // every token of one of the two.
  explicit TargetContext(unit::TagMap source_tag_map, unit::TagMap own_tag_map = {});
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
    bool own;     // a token of the target's own map (its code is the one used)
    bool source;  // a token of the source's map
  };

  void build_index();
  void index_map(const unit::TagMap& map, bool own);
  // The first token of one side that `seen` lacks, null when it has them all.
  const IndexEntry* first_unseen(const std::vector<bool>& seen, bool own) const;

  unit::TagMap source_;
  unit::TagMap own_;
  std::string prefix_;
  std::optional<std::string> needle_;
  bool indexed_ = false;
  std::vector<IndexEntry> index_;
  std::unordered_map<std::string, size_t> by_token_;
};

}  // namespace pavix::placeholder
