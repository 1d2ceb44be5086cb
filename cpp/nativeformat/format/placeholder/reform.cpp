#include "placeholder/reform.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "placeholder/argument_order.hpp"
#include "placeholder/canonical.hpp"
#include "placeholder/gettext_format.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/reform_pairing.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

using Occurrences = std::vector<PlaceholderOccurrence>;

bool is_numeric(PlaceholderValueType type) {
  return type == PlaceholderValueType::integer || type == PlaceholderValueType::number ||
         type == PlaceholderValueType::float_;
}

bool compatible(PlaceholderValueType target, PlaceholderValueType source) {
  return target == source || target == PlaceholderValueType::any ||
         source == PlaceholderValueType::any || (is_numeric(target) && is_numeric(source));
}

bool is_index(std::string_view key) {
  return !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the placeholder names its argument by a name ("{name}", "%(name)s"), not by its
// number or its place.
bool names_argument(const PlaceholderOccurrence& occurrence) {
  return writes_key(occurrence) && !is_index(occurrence.key) && !keyless_index(occurrence.key);
}

// How one placeholder of the candidate target is written into the reformed text.
struct Rewrite {
  enum class Kind : std::uint8_t { keep, key, number } kind = Kind::keep;
  std::string key;             // Kind::key: what replaces the key the target writes
  std::uint64_t position = 0;  // Kind::number: the argument a keyless placeholder must name
  // The conversion that replaces the one the placeholder ends with ("ld" of "%5ld"); none
  // when it stays.
  std::optional<std::string> conversion{};
};

// The query's conversion for the printf placeholder `target`, where the target converts its
// argument as its source placeholder `mapped` does and the query converts it otherwise, as
// the format reads them ("%ld" of the source's and the target's "%ld" for a query's "%d": the
// translation takes the int the query passes). None where the conversion stays.
std::optional<std::string> query_conversion(const PlaceholderOccurrence& target,
                                            const PlaceholderOccurrence& mapped,
                                            const PlaceholderOccurrence& query) {
  const std::string written = conversion_type(target.syntax, target.original_text);
  const std::string wanted = conversion_type(query.syntax, query.original_text);
  if (written == wanted || written != conversion_type(mapped.syntax, mapped.original_text) ||
      gettext_kind(mapped) == gettext_kind(query) || wanted.empty() ||
      written.size() >= target.original_text.size()) {
    return std::nullopt;
  }
  return wanted;
}

// Output assembled from borrowed slices, checked against the size limit at every step.
class Output {
 public:
  Output(std::uint64_t limit, size_t slices) : limit_(limit) { slices_.reserve(slices); }

  // A slice made here; kept alive until the text is joined.
  void add_owned(std::string text) { add(owned_.emplace_back(std::move(text))); }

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
  std::deque<std::string> owned_;
};

// The strftime directive a date format's placeholder prints, flags and width left out: "%-d"
// and "%d" are both "d", "%Ey" is "Ey".
std::string_view date_directive(std::string_view original) {
  std::size_t at = original.starts_with('%') ? 1 : 0;
  while (at < original.size() &&
         (std::string_view("_-0^#").find(original[at]) != std::string_view::npos ||
          (original[at] >= '0' && original[at] <= '9'))) {
    ++at;
  }
  return original.substr(at);
}

// The directives of a date format's printf placeholders, sorted: what parts of a date it
// prints, in whatever order.
std::vector<std::string_view> directives(const Occurrences& occurrences) {
  std::vector<std::string_view> found;
  for (const auto& occurrence : occurrences) {
    if (syntax_family(occurrence.syntax) == PlaceholderFamily::printf) {
      found.push_back(date_directive(occurrence.original_text));
    }
  }
  std::ranges::sort(found);
  return found;
}

// Whether every argument the placeholder takes is known by its number.
bool counted(const TakenArguments& taken) {
  return taken.value &&
         std::ranges::all_of(taken.stars, [](auto star) { return star.has_value(); });
}

// A placeholder with the arguments it takes.
struct Taking {
  const PlaceholderOccurrence& occurrence;
  const TakenArguments& taken;
};

// How the target placeholder `written` is written for the query, whose `replacement` has the
// slot of the source placeholder `mapped` that it stands for; none when it cannot name the
// query's argument.
std::optional<Rewrite> rewrite_for(Taking written, Taking mapped, Taking replacement,
                                   std::string_view query_source) {
  const PlaceholderOccurrence& target = written.occurrence;
  const PlaceholderOccurrence& query = replacement.occurrence;
  // The key as the query writes it: an empty go index "%[]d" has the automatic key "@0" but
  // writes nothing.
  const auto query_key = [&] {
    return Rewrite{Rewrite::Kind::key,
                   std::string(query_source.substr(*query.key_start_byte,
                                                   *query.key_end_byte - *query.key_start_byte))};
  };
  const bool named = names_argument(target) || names_argument(query);
  // printf writes a name ("%(n)s") where a number ("%1$s") cannot go: one cannot take the
  // other's place.
  if (named && names_argument(target) != names_argument(query) &&
      syntax_family(target.syntax) == PlaceholderFamily::printf) {
    return std::nullopt;
  }
  if (named || !written.taken.value || !replacement.taken.value) {
    if (writes_key(target) != writes_key(query)) return std::nullopt;
    if (writes_key(target) && target.key != query.key) return query_key();
    return Rewrite{};
  }
  // The "*" arguments go with their placeholder and are not renumbered: the target's must be
  // its source placeholder's, and the query's placeholder must take the same arguments.
  if (!counted(written.taken) || !counted(replacement.taken) ||
      written.taken.stars != mapped.taken.stars ||
      replacement.taken.stars.size() != mapped.taken.stars.size()) {
    return std::nullopt;
  }
  if (!written.taken.stars.empty()) {
    return replacement.taken == mapped.taken ? std::optional<Rewrite>(Rewrite{}) : std::nullopt;
  }
  const std::uint64_t position = *written.taken.value;
  const std::uint64_t wanted = *replacement.taken.value;
  if (writes_key(target)) {
    if (writes_key(query)) return target.key == query.key ? Rewrite{} : query_key();
    return position == wanted ? Rewrite{} : Rewrite{Rewrite::Kind::key, std::to_string(wanted)};
  }
  // A keyless placeholder takes the argument its place gives it, unless its family's are
  // numbered (decided once every placeholder is read).
  return Rewrite{Rewrite::Kind::number, {}, wanted};
}

// A refusal: raised as its error, or, for a caller that only asks whether the target can be
// carried over (a matcher refused most of its candidates), none, which skips building the
// message and unwinding the stack.
template <class Fail>
std::optional<ReformedText> refused(bool quiet, Fail&& fail) {
  if (!quiet) fail();
  return std::nullopt;
}

std::optional<ReformedText> reform(std::string_view candidate_source,
                                   std::string_view candidate_target, std::string_view query_source,
                                   const PlaceholderOptions& options, bool quiet) {
  Occurrences source = detect_placeholders_in_text(candidate_source, options);
  Occurrences query = detect_placeholders_in_text(query_source, options);
  Occurrences target = detect_placeholders_in_text(candidate_target, options);

  std::string source_signature = build_canonical_text(candidate_source, source).signature;
  std::string query_signature = build_canonical_text(query_source, query).signature;
  if (source_signature != query_signature) {
    return refused(quiet, [&] { fail_incompatible_signature(source_signature, query_signature); });
  }

  auto source_slots = number_placeholder_slots(source);
  auto query_slots = number_placeholder_slots(query);
  // The first query placeholder of each slot.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> query_by_slot;
  for (size_t i = 0; i < query.size(); ++i) {
    if (query_slots[i] >= query_by_slot.size()) query_by_slot.resize(query_slots[i] + 1, kNone);
    if (query_by_slot[query_slots[i]] == kNone) query_by_slot[query_slots[i]] = i;
  }
  // In a date format printf placeholders are strftime directives: they take no argument, so a
  // translation may print the date with directives of its own; it fits a query that prints the
  // same parts of a date, and only such a query.
  const bool date_format = is_date_format(candidate_source);
  const bool printf_fits = date_format == is_date_format(query_source) &&
                           (!date_format || directives(source) == directives(query));
  const auto source_taken = taken_arguments(candidate_source, source);
  const auto query_taken = taken_arguments(query_source, query);
  const auto target_taken = taken_arguments(candidate_target, target);

  const SourcePairing pairing(source, source_taken);
  std::vector<Rewrite> rewrites;
  rewrites.reserve(target.size());
  // Families whose keyless target placeholders must name their arguments: one of them no
  // longer takes, by its place, the argument the query has in its source's slot.
  std::array<bool, kFamilyCount> numbered_families{};
  for (std::size_t i = 0; i < target.size(); ++i) {
    const PlaceholderOccurrence& occurrence = target[i];
    const auto family = syntax_family(occurrence.syntax);
    const auto incompatible = [&] {
      fail_incompatible_target_placeholder(occurrence.key, occurrence.syntax);
    };
    if (family == PlaceholderFamily::printf && !printf_fits) return refused(quiet, incompatible);
    if (date_format && family == PlaceholderFamily::printf) {
      rewrites.emplace_back();
      continue;
    }
    auto paired = pairing.source_of(occurrence, target_taken[i]);
    if (!paired) {
      return refused(quiet,
                     [&] { fail_unmapped_target_placeholder(occurrence.key, occurrence.syntax); });
    }
    const PlaceholderOccurrence& mapped = source[*paired];
    if (occurrence.role != mapped.role || !compatible(occurrence.value_type, mapped.value_type)) {
      return refused(quiet, incompatible);
    }
    // Equal signatures give the query an occurrence in every slot of the candidate source.
    const std::size_t replacement = query_by_slot[source_slots[*paired]];
    auto rewrite = rewrite_for({occurrence, target_taken[i]}, {mapped, source_taken[*paired]},
                               {query[replacement], query_taken[replacement]}, query_source);
    if (!rewrite) return refused(quiet, incompatible);
    if (rewrite->kind == Rewrite::Kind::number && rewrite->position != *target_taken[i].value) {
      numbered_families[static_cast<std::size_t>(family)] = true;
    }
    if (family == PlaceholderFamily::printf) {
      rewrite->conversion = query_conversion(occurrence, mapped, query[replacement]);
    }
    rewrites.push_back(std::move(*rewrite));
  }

  Output output(options.max_input_bytes, 4 * target.size() + 1);
  bool changed = false;
  size_t previous_end = 0;
  for (std::size_t i = 0; i < target.size(); ++i) {
    const PlaceholderOccurrence& occurrence = target[i];
    const Rewrite& rewrite = rewrites[i];
    output.add(candidate_target.substr(previous_end, occurrence.start_byte - previous_end));
    std::string_view written =
        candidate_target.substr(occurrence.start_byte, occurrence.end_byte - occurrence.start_byte);
    previous_end = occurrence.end_byte;
    if (rewrite.conversion) {
      // The query's conversion takes the place of the one the placeholder ends with.
      written.remove_suffix(conversion_type(occurrence.syntax, written).size());
      changed = true;
    }
    const auto add_conversion = [&] {
      if (rewrite.conversion) output.add(*rewrite.conversion);
    };
    if (rewrite.kind == Rewrite::Kind::key) {
      size_t key_start = *occurrence.key_start_byte - occurrence.start_byte;
      size_t key_end = *occurrence.key_end_byte - occurrence.start_byte;
      output.add(written.substr(0, key_start));
      output.add_owned(rewrite.key);
      output.add(written.substr(key_end));
      add_conversion();
      changed = true;
      continue;
    }
    const auto family = syntax_family(occurrence.syntax);
    if (rewrite.kind == Rewrite::Kind::number &&
        numbered_families[static_cast<std::size_t>(family)]) {
      const auto base = counted_from(family);
      auto number = base ? argument_number(occurrence.syntax, occurrence.original_text,
                                           rewrite.position - *base)
                         : std::nullopt;
      if (!number) {
        return refused(quiet, [&] {
          fail_incompatible_target_placeholder(occurrence.key, occurrence.syntax);
        });
      }
      output.add(written.substr(0, 1));
      output.add_owned(std::move(*number));
      output.add(written.substr(1));
      add_conversion();
      changed = true;
      continue;
    }
    output.add(written);
    add_conversion();
  }
  output.add(candidate_target.substr(previous_end));
  return ReformedText{output.join(), changed, std::move(query_signature)};
}

}  // namespace

bool target_maps_to_source(std::string_view candidate_source, std::string_view candidate_target,
                           const PlaceholderOptions& options) {
  const Occurrences source = detect_placeholders_in_text(candidate_source, options);
  const Occurrences target = detect_placeholders_in_text(candidate_target, options);
  // The refusals of reform that no query changes, in its order.
  const bool date_format = is_date_format(candidate_source);
  const auto source_taken = taken_arguments(candidate_source, source);
  const auto target_taken = taken_arguments(candidate_target, target);
  const SourcePairing pairing(source, source_taken);
  for (std::size_t i = 0; i < target.size(); ++i) {
    const PlaceholderOccurrence& occurrence = target[i];
    if (date_format && syntax_family(occurrence.syntax) == PlaceholderFamily::printf) continue;
    const auto paired = pairing.source_of(occurrence, target_taken[i]);
    if (!paired) return false;
    const PlaceholderOccurrence& mapped = source[*paired];
    if (occurrence.role != mapped.role || !compatible(occurrence.value_type, mapped.value_type))
      return false;
  }
  return true;
}

ReformedText reform_candidate_target(std::string_view candidate_source,
                                     std::string_view candidate_target,
                                     std::string_view query_source,
                                     const PlaceholderOptions& options) {
  return *reform(candidate_source, candidate_target, query_source, options, false);
}

std::optional<ReformedText> try_reform_candidate_target(std::string_view candidate_source,
                                                        std::string_view candidate_target,
                                                        std::string_view query_source,
                                                        const PlaceholderOptions& options) {
  return reform(candidate_source, candidate_target, query_source, options, true);
}

}  // namespace pavix::placeholder
