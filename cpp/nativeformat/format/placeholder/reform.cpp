#include "placeholder/reform.hpp"

#include <unordered_map>
#include <vector>

#include "placeholder/canonical.hpp"
#include "placeholder/projection_errors.hpp"

namespace pavix::placeholder {
namespace {

using Occurrences = std::vector<PlaceholderOccurrence>;

struct ArgumentKey {
  PlaceholderFamily family;
  std::string_view key;
  bool operator==(const ArgumentKey&) const = default;
};

struct ArgumentKeyHash {
  size_t operator()(const ArgumentKey& k) const {
    return std::hash<std::string_view>()(k.key) * 31 + static_cast<size_t>(k.family);
  }
};

bool is_numeric(PlaceholderValueType type) {
  return type == PlaceholderValueType::integer || type == PlaceholderValueType::number ||
         type == PlaceholderValueType::float_;
}

bool compatible(PlaceholderValueType target, PlaceholderValueType source) {
  return target == source || target == PlaceholderValueType::any ||
         source == PlaceholderValueType::any || (is_numeric(target) && is_numeric(source));
}

// A placeholder writes its key itself when detection reports where; automatic keys of
// sequential placeholders ("%s") have no span and can never be rewritten.
bool writes_key(const PlaceholderOccurrence& occurrence) {
  return occurrence.key_start_byte.has_value();
}

bool is_index(std::string_view key) {
  return !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos;
}

// When only one side writes a key, the target's text cannot be made to name the query's
// argument, and copying it would keep the candidate's argument (a "{name}" kept for a query
// "{}"). The one accepted case is printf's sequential form against an argument index.
bool sequential_meets_positional(const PlaceholderOccurrence& target,
                                 const PlaceholderOccurrence& query) {
  const PlaceholderOccurrence& keyed = writes_key(target) ? target : query;
  return syntax_family(keyed.syntax) == PlaceholderFamily::printf && is_index(keyed.key);
}

// Output assembled from borrowed slices, checked against the size limit at every step.
class Output {
 public:
  Output(std::uint64_t limit, size_t slices) : limit_(limit) { slices_.reserve(slices); }

  void add(std::string_view slice) {
    std::uint64_t next = length_ + slice.size();
    if (next > limit_) fail_reform_output_too_large(next, limit_);
    length_ = next;
    slices_.push_back(slice);
  }

  std::string join() const {
    std::string out;
    out.reserve(length_);
    for (auto slice : slices_) out += slice;
    return out;
  }

 private:
  std::uint64_t limit_;
  std::uint64_t length_ = 0;
  std::vector<std::string_view> slices_;
};

}  // namespace

ReformedText reform_candidate_target(std::string_view candidate_source,
                                     std::string_view candidate_target,
                                     std::string_view query_source,
                                     const PlaceholderOptions& options) {
  Occurrences source = detect_placeholders_in_text(candidate_source, options);
  Occurrences query = detect_placeholders_in_text(query_source, options);
  Occurrences target = detect_placeholders_in_text(candidate_target, options);

  std::string source_signature = build_canonical_text(candidate_source, source).signature;
  std::string query_signature = build_canonical_text(query_source, query).signature;
  if (source_signature != query_signature) {
    fail_incompatible_signature(source_signature, query_signature);
  }

  auto source_slots = number_placeholder_slots(source);
  auto query_slots = number_placeholder_slots(query);
  std::vector<const PlaceholderOccurrence*> query_by_slot;
  for (size_t i = 0; i < query.size(); ++i) {
    if (query_slots[i] >= query_by_slot.size()) query_by_slot.resize(query_slots[i] + 1);
    if (!query_by_slot[query_slots[i]]) query_by_slot[query_slots[i]] = &query[i];
  }
  std::unordered_map<ArgumentKey, size_t, ArgumentKeyHash> source_by_argument;
  for (size_t i = 0; i < source.size(); ++i) {
    source_by_argument.try_emplace({syntax_family(source[i].syntax), source[i].key}, i);
  }

  Output output(options.max_input_bytes, 4 * target.size() + 1);
  bool changed = false;
  size_t previous_end = 0;
  for (const auto& occurrence : target) {
    auto found = source_by_argument.find({syntax_family(occurrence.syntax), occurrence.key});
    if (found == source_by_argument.end()) {
      fail_unmapped_target_placeholder(occurrence.key, occurrence.syntax);
    }
    const PlaceholderOccurrence& mapped = source[found->second];
    if (occurrence.role != mapped.role || !compatible(occurrence.value_type, mapped.value_type)) {
      fail_incompatible_target_placeholder(occurrence.key, occurrence.syntax);
    }
    // Equal signatures give the query an occurrence in every slot of the candidate source.
    const PlaceholderOccurrence& replacement = *query_by_slot[source_slots[found->second]];
    if (writes_key(occurrence) != writes_key(replacement) &&
        !sequential_meets_positional(occurrence, replacement)) {
      fail_incompatible_target_placeholder(occurrence.key, occurrence.syntax);
    }
    output.add(candidate_target.substr(previous_end, occurrence.start_byte - previous_end));
    std::string_view written =
        candidate_target.substr(occurrence.start_byte, occurrence.end_byte - occurrence.start_byte);
    if (writes_key(occurrence) && writes_key(replacement) && occurrence.key != replacement.key) {
      size_t key_start = *occurrence.key_start_byte - occurrence.start_byte;
      size_t key_end = *occurrence.key_end_byte - occurrence.start_byte;
      output.add(written.substr(0, key_start));
      // The key as the query writes it: an empty go index "%[]d" has the automatic key "@0"
      // but writes nothing.
      output.add(query_source.substr(*replacement.key_start_byte,
                                     *replacement.key_end_byte - *replacement.key_start_byte));
      output.add(written.substr(key_end));
      changed = true;
    } else {
      output.add(written);
    }
    previous_end = occurrence.end_byte;
  }
  output.add(candidate_target.substr(previous_end));
  return ReformedText{output.join(), changed, std::move(query_signature)};
}

}  // namespace pavix::placeholder
