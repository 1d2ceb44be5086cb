/*
 * Matches the placeholders and inline codes of a target to the token numbers of its source.
 * SourceNumbering files the source's numbers by argument, by keyless conversion and by inline
 * code; a Target then gives out each of them at most once, and numbers past the source's highest
 * to what finds no counterpart. Fill the source before resetting a Target on it, because the
 * Target copies the highest number then. Both sides must be fed in text order, since ranks and "*"
 * counts build up from call to call.
 */
#include "placeholder/source_numbering.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <type_traits>

#include "placeholder/error.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

// The whole text must be digits that fit 64 bits. "12a", "-1" and an overflowing number give none,
// and placeholder_argument then treats the key as a name.
std::optional<std::uint64_t> decimal(std::string_view digits) {
  std::uint64_t value = 0;
  if (digits.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Syntaxes of one family share a letter, so their arguments can match each other.
char family_letter(PlaceholderSyntax syntax) {
  return static_cast<char>('A' + static_cast<int>(syntax_family(syntax)));
}

// Appends `text` with its length first, so that no two lists of texts join alike.
void append_field(std::string& out, std::string_view text) {
  // The length keeps "ab","c" ("2:ab1:c") apart from "a","bc" ("1:a2:bc").
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// The argument a runtime placeholder stands for (placeholder_argument), where a keyless printf
// placeholder's bare "*" widths and precisions each take an argument before its own: `stars`
// counts those of the keyless placeholders before it, and takes its own.
std::string taken_argument(PlaceholderSyntax syntax, std::string_view key,
                           std::optional<std::string_view> original, std::uint64_t& stars) {
  if (original && keyless_index(key)) {
    // A numbered "*" takes no argument in turn and is not counted. With arguments counted from 1,
    // a leading "%*d" has index 0 and one star, so its value is argument 0 + 1 + 1 = 2; a "%s"
    // after it has index 1 and takes argument 3.
    for (const PrintfStar& star : printf_stars(syntax, *original)) stars += !star.number;
    if (stars > 0 && syntax_family(syntax) == PlaceholderFamily::printf) {
      return std::string(1, family_letter(syntax)) + "#" +
             std::to_string(*keyless_index(key) + *first_argument(PlaceholderFamily::printf) +
                            stars);
    }
  }
  return placeholder_argument(syntax, key);
}

}  // namespace

template <class Value>
Value& TextLists<Value>::at(std::string_view text) {
  if (Value* found = const_cast<Value*>(find(text))) return *found;
  // Slots past used_ are left from before a clear and are reused, so that their strings and lists
  // need not allocate again.
  if (used_ == entries_.size()) entries_.emplace_back();
  auto& [key, value] = entries_[used_++];
  key.assign(text);
  if constexpr (std::is_integral_v<Value>) {
    value = 0;
  } else {
    value.clear();  // keeps its storage
  }
  // find stops scanning once the list outgrows kFlatTexts, so the first entry past that limit must
  // index all the earlier ones too; later entries add only themselves.
  if (used_ == kFlatTexts + 1) {
    for (std::size_t i = 0; i < used_; ++i) index_.emplace(entries_[i].first, i);
  } else if (used_ > kFlatTexts + 1) {
    index_.emplace(key, used_ - 1);
  }
  return value;
}

template <class Value>
const Value* TextLists<Value>::find(std::string_view text) const {
  if (used_ <= kFlatTexts) {
    for (std::size_t i = 0; i < used_; ++i)
      if (entries_[i].first == text) return &entries_[i].second;
    return nullptr;
  }
  const auto found = index_.find(std::string(text));
  return found == index_.end() ? nullptr : &entries_[found->second].second;
}

template <class Value>
void TextLists<Value>::clear() {
  // The entries stay for reuse, but the index must be emptied with the count, or old texts would
  // lead to slots that now hold others.
  used_ = 0;
  index_.clear();
}

// The members are defined in this file, so each value type in use needs its instantiation here.
template class TextLists<std::size_t>;
template class TextLists<std::vector<std::uint64_t>>;

// Counted arguments are written with "#" and named ones with "=", so the two never collide. Where
// a family counts from 1, a keyless placeholder of index 1 and one with the key "2" both end in
// "#2" and match.
std::string placeholder_argument(PlaceholderSyntax syntax, std::string_view key) {
  // Made in place: every placeholder of a unit's texts asks for its argument.
  std::string argument(1, family_letter(syntax));
  if (auto base = first_argument(syntax_family(syntax))) {
    std::optional<std::uint64_t> number;
    if (auto index = keyless_index(key)) {
      number = *index + *base;
    } else {
      number = decimal(key);
    }
    if (number) {
      // A 64-bit number has at most 20 digits, so the write cannot run out of room.
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, *number);
      argument += '#';
      argument.append(digits, written.ptr);
      return argument;
    }
  }
  argument += '=';
  argument += key;
  return argument;
}

// The family letter in front keeps equal conversions of two families apart.
std::string keyless_conversion(PlaceholderSyntax syntax, std::string_view original) {
  std::string conversion = conversion_type(syntax, original);
  conversion.insert(conversion.begin(), family_letter(syntax));
  return conversion;
}

// Codes are equal when their kind, name and remaining attributes agree. A missing name counts as
// an empty one.
std::string code_identity(const unit::TagMapEntry& entry) {
  std::string identity = std::to_string(static_cast<int>(entry.kind));
  identity += '|';
  append_field(identity, entry.original_name.value_or(std::string()));
  for (const auto& [name, value] : entry.attributes) {
    if (is_placeholder_attribute_key(name)) continue;
    append_field(identity, name);
    append_field(identity, value);
  }
  return identity;
}

SourceNumbering::SourceNumbering(const unit::TagMap& source_tag_map, std::string prefix)
    : prefix_(std::move(prefix)) {
  // A map lists a text's inline codes before its runtime placeholders; ranks count in text
  // order, which the token numbers of a source give.
  std::vector<std::pair<std::uint64_t, const unit::TagMapEntry*>> entries;
  entries.reserve(source_tag_map.size());
  for (const auto& [id, entry] : source_tag_map) {
    try {
      auto metadata = read_placeholder_metadata(entry);
      if (!metadata) continue;
      entries.emplace_back(parse_projected_token(metadata->token).number, &entry);
    } catch (const PlaceholderError&) {
      // An entry whose metadata or token cannot be read is left out, without failing the whole
      // map.
      continue;
    }
  }
  std::ranges::sort(entries, {}, &std::pair<std::uint64_t, const unit::TagMapEntry*>::first);
  for (const auto& [number, entry] : entries) {
    // Counted before the syntax is looked up, so the number of an entry refused below is still
    // never given out as a new one.
    count_ = std::max(count_, number);
    if (entry_attribute(*entry, kAttrKind) == "inline") {
      by_code_.at(code_identity(*entry)).push_back(number);
      continue;
    }
    try {
      const PlaceholderSyntax syntax = normalize_syntax_name(entry_attribute(*entry, kAttrSyntax));
      std::optional<std::string_view> original;
      if (entry->original_text) original = *entry->original_text;
      add_runtime(number, syntax, entry_attribute(*entry, kAttrKey), original);
    } catch (const PlaceholderError&) {
      // A syntax this engine does not name has no counterpart in a target.
    }
  }
}

void SourceNumbering::reset(std::string_view prefix) {
  by_argument_.clear();
  by_numbered_argument_.clear();
  by_conversion_.clear();
  by_code_.clear();
  count_ = 0;
  stars_ = 0;
  prefix_.assign(prefix);
}

// Every placeholder is filed by argument. One with a written key is also filed as numbered, and a
// keyless one by its conversion if its original text is known.
void SourceNumbering::add_runtime(std::uint64_t number, PlaceholderSyntax syntax,
                                  std::string_view key, std::optional<std::string_view> original) {
  count_ = std::max(count_, number);
  std::string argument = taken_argument(syntax, key, original, stars_);
  if (!keyless_index(key)) {
    by_numbered_argument_.at(argument).push_back(number);
  } else if (original) {
    by_conversion_.at(keyless_conversion(syntax, *original)).push_back(number);
  }
  by_argument_.at(argument).push_back(number);
}

const std::vector<std::uint64_t>* SourceNumbering::find(const Tokens& tokens,
                                                        std::string_view what) {
  return tokens.find(what);
}

// The source is held by pointer and must outlive this use; after it is reset or extended, the
// Target needs a reset too.
void SourceNumbering::Target::reset(const SourceNumbering& source) {
  source_ = &source;
  used_first_ = 0;
  used_.clear();
  ranks_.clear();
  next_ = source.count_;
  stars_ = 0;
}

bool SourceNumbering::Target::use(std::uint64_t number) {
  // Numbers 1 to 64 are bits of one word, 3 being bit 2. Zero must go to the set, as number - 1
  // would wrap and make the shift undefined.
  if (number >= 1 && number <= 64) {
    const std::uint64_t bit = std::uint64_t{1} << (number - 1);
    if (used_first_ & bit) return false;
    used_first_ |= bit;
    return true;
  }
  return used_.insert(number).second;
}

// Takes the earliest unused candidate: with 2 and 5 filed and 2 taken, it gives 5.
std::uint64_t SourceNumbering::Target::first_free(const std::vector<std::uint64_t>* candidates) {
  if (candidates != nullptr) {
    for (std::uint64_t number : *candidates) {
      if (use(number)) return number;
    }
  }
  // Numbers after the source's are never a source token: no check against used_ needed.
  return ++next_;
}

// Takes the candidate at this rank or none, without moving on to another.
std::optional<std::uint64_t> SourceNumbering::Target::at_rank(
    const std::vector<std::uint64_t>* candidates, std::size_t rank) {
  if (candidates != nullptr && rank < candidates->size() && use((*candidates)[rank])) {
    return (*candidates)[rank];
  }
  return std::nullopt;
}

// For a source "%s %d %s" numbered 1 to 3, a target "%d %s %s" gets 2, 1, 3: each keyless
// placeholder takes the source's next one of its conversion. A written key is looked up by
// argument alone.
std::uint64_t SourceNumbering::Target::runtime(PlaceholderSyntax syntax, std::string_view key,
                                               std::string_view original) {
  if (keyless_index(key)) {
    // Computed even when the rank settles the number, because the call also advances stars_ for
    // the placeholders after it.
    const std::string argument = taken_argument(syntax, key, original, stars_);
    std::string conversion = keyless_conversion(syntax, original);
    const std::size_t rank = ranks_.at(conversion)++;
    if (auto number = at_rank(find(source_->by_conversion_, conversion), rank)) return *number;
    // A source that numbers its arguments: the keyless placeholder takes the one its place
    // gives it.
    return first_free(find(source_->by_numbered_argument_, argument));
  }
  return first_free(find(source_->by_argument_, placeholder_argument(syntax, key)));
}

std::uint64_t SourceNumbering::Target::inline_code(const unit::TagMapEntry& entry) {
  std::string identity = code_identity(entry);
  // Codes and conversions share ranks_, and the prefix keeps their counts apart. A third copy of a
  // code the source holds twice gets a new number.
  const std::size_t rank = ranks_.at("\x1f" + identity)++;
  if (auto number = at_rank(find(source_->by_code_, identity), rank)) return *number;
  return ++next_;
}

}  // namespace pavix::placeholder
