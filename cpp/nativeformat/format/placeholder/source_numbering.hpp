// Tokens of a target numbered by its source. A target placeholder standing for the same
// argument as a source placeholder takes that placeholder's token, so that a text made of the
// source's tokens means what the source means, whatever order the old translation used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "placeholder/catalogue.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

class SourceNumbering {
 public:
  // `source_tag_map` is the source's projected map, `prefix` its token prefix. Entries whose
  // metadata cannot be read are left out: the source's own resolution reports them.
  SourceNumbering(const unit::TagMap& source_tag_map, std::string prefix);

  const std::string& prefix() const { return prefix_; }

  // The numbering of one target: each source token is given at most once, and a placeholder
  // with no counterpart left gets the next number after the source's.
  class Target {
   public:
    explicit Target(const SourceNumbering& source) : source_(source), next_(source.count_) {}
    std::uint64_t runtime(PlaceholderSyntax syntax, std::string_view key);
    std::uint64_t inline_code(std::string_view id);

   private:
    std::uint64_t take(const std::vector<std::uint64_t>* candidates);

    const SourceNumbering& source_;
    std::unordered_set<std::uint64_t> used_;
    std::uint64_t next_;
  };

 private:
  // Source tokens by argument (runtime) and by entry id (inline), in text order.
  std::unordered_map<std::string, std::vector<std::uint64_t>> by_argument_;
  std::unordered_map<std::string, std::vector<std::uint64_t>> by_id_;
  std::uint64_t count_ = 0;
  std::string prefix_;
};

// The argument a runtime placeholder stands for: its family with its position ("%2$s" and the
// second keyless "%s" of a text are one argument; "{0}" and the first "{}" too) or its name.
std::string placeholder_argument(PlaceholderSyntax syntax, std::string_view key);

}  // namespace pavix::placeholder
