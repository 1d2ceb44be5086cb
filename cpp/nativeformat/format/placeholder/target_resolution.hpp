// Resolution of a translated target that came back as plain text with the source's tokens
// in it: each token is matched against the projection recorded in the source's tag map and,
// for an edited target, against the target's own (its tokens are numbered by the source's, so
// a token means the same placeholder in both: source_numbering.hpp).
//
// Which code a token is written with: an inline code's, the source's when the source has the
// token; a runtime placeholder's, the target's own when it is the source's placeholder written
// another way only by its argument number or flags ("%2$s" or "%Id" for "%d"), else the
// source's. Tokens in the source's order keep the codes so chosen; keyless placeholders moved
// out of their argument's place are numbered (argument_order.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "placeholder/argument_order.hpp"
#include "placeholder/tagged_text.hpp"

namespace pavix::placeholder {

// Built once per unit from the source tag map as it stood before resolution, or for one
// edited target from the source's map and the target's own.
class TargetContext {
 public:
  // Fails (unwinding) when the first projected entry carries a broken token. A text must hold
  // every token of `source_tag_map` or every token of `own_tag_map`. `source_text` is the
  // source as resolved: a date format there makes its percent placeholders directives.
  explicit TargetContext(unit::TagMap source_tag_map, unit::TagMap own_tag_map = {},
                         std::string_view source_text = {});
  TargetContext(const TargetContext&) = delete;  // the index points into the held maps
  TargetContext& operator=(const TargetContext&) = delete;

  // None when the text holds no token of the source (the target stays as it is); else the
  // resolved text with its parts and the inline entries it places. Unwinds on failure.
  std::optional<TaggedText> resolve(std::string_view target);

 private:
  // One side's code of a token.
  struct Code {
    const std::string* key = nullptr;
    const unit::TagMapEntry* entry = nullptr;
    bool paired_in_map = false;  // an open or close code whose partner the same map holds
  };
  struct IndexEntry {
    std::string token;
    bool inline_code = false;
    Code own;                  // the target's own code, when its map has the token
    Code source;               // the source's
    bool own_written = false;  // the own code is written, not the source's
    const Code& written() const { return own_written ? own : source; }
    // The placeholder whose argument the token stands for.
    const Code& meaning() const { return source.entry ? source : own; }
  };

  void build_index();
  void index_map(const unit::TagMap& map, bool own);
  // The first token of one side that `seen` lacks, null when it has them all.
  const IndexEntry* first_unseen(const std::vector<bool>& seen, bool own) const;
  // Refuses inline codes placed out of their nesting; `placed` are index numbers in order.
  void check_code_order(const std::vector<std::size_t>& placed) const;

  unit::TagMap source_;
  unit::TagMap own_;
  std::string prefix_;
  std::optional<std::string> needle_;
  bool date_format_ = false;
  bool indexed_ = false;
  std::vector<IndexEntry> index_;
  std::unordered_map<std::string, size_t> by_token_;
  KeylessArguments keyless_arguments_;
};

}  // namespace pavix::placeholder
