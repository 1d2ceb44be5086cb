// Tokens of a target numbered by its source. A target placeholder standing for the same value
// as a source placeholder takes that placeholder's token, so that a text made of the source's
// tokens means what the source means, whatever order or form the old translation used. What a
// placeholder is decides its counterpart:
//   - one that numbers its argument ("%2$s", "{1}", "%1") the source's of that argument;
//   - one that names it ("%(x)s", "{x}", "{{ x }}", "{x, plural, ...}") the source's of that
//     name;
//   - a keyless one ("%s", "%d", "{}", "%b" and the other date directives) the source's keyless
//     one of the same conversion at the same rank: the k-th "%d" of the target is the k-th "%d"
//     of the source, wherever the translation moved it; where the source has none there (it
//     numbers its arguments), the source's of the argument its place gives it;
//   - an inline code the source's code of the same kind, name and attributes at the same rank.
// A placeholder with no counterpart left takes a token of its own after the source's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "placeholder/catalogue.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// Lists of values under short texts, in the order they were added: a text has a few
// placeholders, so the texts are compared one by one, and looked up in a hash table only once
// there are more of them than kFlatTexts. Cleared, it keeps its storage for the next text.
template <class Value>
class TextLists {
 public:
  Value& at(std::string_view text);  // added, empty, when missing
  const Value* find(std::string_view text) const;
  void clear();

 private:
  static constexpr std::size_t kFlatTexts = 16;
  std::vector<std::pair<std::string, Value>> entries_;  // [0, used_) in use, the rest spare
  std::size_t used_ = 0;
  std::unordered_map<std::string, std::size_t> index_;  // past kFlatTexts: entries_ by text
};

class SourceNumbering {
 public:
  // `source_tag_map` is the source's projected map, `prefix` its token prefix. Entries whose
  // metadata cannot be read are left out: the source's own resolution reports them.
  SourceNumbering(const unit::TagMap& source_tag_map, std::string prefix);
  // A numbering filled as the source is projected, its runtime placeholders given by
  // add_runtime in text order: what the constructor above reads from the source's map.
  explicit SourceNumbering(std::string prefix) : prefix_(std::move(prefix)) {}
  // Empties it for the next source of `prefix`, its storage kept.
  void reset(std::string_view prefix);
  // The source's runtime placeholder with token `number`, `key` as projection writes it.
  void add_runtime(std::uint64_t number, PlaceholderSyntax syntax, std::string_view key,
                   std::optional<std::string_view> original);

  const std::string& prefix() const { return prefix_; }

  // The numbering of one target, its placeholders given in text order: each source token is
  // given at most once, and a placeholder with no counterpart left gets the next number after
  // the source's.
  class Target {
   public:
    explicit Target(const SourceNumbering& source) : source_(&source), next_(source.count_) {}
    // Starts again for another target of `source`, the storage of its lists kept.
    void reset(const SourceNumbering& source);
    // `key` as projection writes it ("@<k>" for a keyless placeholder).
    std::uint64_t runtime(PlaceholderSyntax syntax, std::string_view key,
                          std::string_view original);
    // `entry` without placeholder attributes.
    std::uint64_t inline_code(const unit::TagMapEntry& entry);

   private:
    // The first unused of `candidates`, else a number of its own.
    std::uint64_t first_free(const std::vector<std::uint64_t>* candidates);
    // The `rank`-th of `candidates` when there is one and it is unused.
    std::optional<std::uint64_t> at_rank(const std::vector<std::uint64_t>* candidates,
                                         std::size_t rank);
    // Marks a source token used; false when it was already.
    bool use(std::uint64_t number);

    const SourceNumbering* source_;
    // Source tokens given so far: numbers 1 to 64 as bits, the rest in the set.
    std::uint64_t used_first_ = 0;
    std::unordered_set<std::uint64_t> used_;
    TextLists<std::size_t> ranks_;  // per keyless conversion or code
    std::uint64_t next_;
    std::uint64_t stars_ = 0;  // bare "*" arguments of the keyless placeholders given so far
  };

 private:
  using Tokens = TextLists<std::vector<std::uint64_t>>;
  static const std::vector<std::uint64_t>* find(const Tokens& tokens, std::string_view what);

  // Source tokens in text order: by argument (every runtime placeholder; those that number or
  // name it alone), by keyless conversion (keyless ones), by code (inline codes).
  Tokens by_argument_;
  Tokens by_numbered_argument_;
  Tokens by_conversion_;
  Tokens by_code_;
  std::uint64_t count_ = 0;
  std::uint64_t stars_ = 0;  // bare "*" arguments of the keyless placeholders added so far
  std::string prefix_;
};

// The argument a runtime placeholder stands for: its family with its position ("%2$s" and the
// second keyless "%s" of a text are one argument; "{0}" and the first "{}" too) or its name.
std::string placeholder_argument(PlaceholderSyntax syntax, std::string_view key);

// What pairs a keyless placeholder: its family and its conversion.
std::string keyless_conversion(PlaceholderSyntax syntax, std::string_view original);

// What pairs an inline code: its kind, element name and attributes, placeholder attributes
// left out.
std::string code_identity(const unit::TagMapEntry& entry);

}  // namespace pavix::placeholder
