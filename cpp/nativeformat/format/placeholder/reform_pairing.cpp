#include "placeholder/reform_pairing.hpp"

#include <array>

#include "placeholder/source_numbering.hpp"
#include "placeholder/text_routines.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

std::optional<std::uint64_t> decimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!is_ascii_digit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The "*" of a printf placeholder after its key: each a number ("*2$") or none (a bare "*",
// which takes the next argument). Go's indexed forms ("%[2]*d") are not read: they lose the
// count.
struct Stars {
  std::vector<std::optional<std::uint64_t>> numbers;
  bool readable = true;
};

Stars stars_of(const PlaceholderOccurrence& occurrence) {
  Stars stars;
  for (const PrintfStar& star : printf_stars(occurrence.syntax, occurrence.original_text)) {
    if (occurrence.syntax == PlaceholderSyntax::go_format) stars.readable = false;
    stars.numbers.push_back(star.number);
  }
  return stars;
}

std::string argument_key(PlaceholderFamily family, std::uint64_t position) {
  return std::string(1, static_cast<char>('A' + static_cast<int>(family))) + "#" +
         std::to_string(position);
}

}  // namespace

bool writes_key(const PlaceholderOccurrence& occurrence) {
  return occurrence.key_start_byte.has_value();
}

std::vector<TakenArguments> taken_arguments(std::span<const PlaceholderOccurrence> occurrences) {
  std::vector<TakenArguments> taken(occurrences.size());
  std::array<std::uint64_t, kFamilyCount> counted{};  // keyless arguments taken so far
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    const PlaceholderOccurrence& occurrence = occurrences[i];
    const PlaceholderFamily family = syntax_family(occurrence.syntax);
    const auto base = first_argument(family);
    if (!base) continue;
    std::uint64_t& count = counted[static_cast<std::size_t>(family)];
    const bool keyless = keyless_index(occurrence.key).has_value();
    const auto number = keyless ? std::nullopt : decimal(occurrence.key);
    if (!keyless && !number) continue;  // a name
    TakenArguments& arguments = taken[i];
    if (family == PlaceholderFamily::printf) {
      Stars stars = stars_of(occurrence);
      for (auto star : stars.numbers) {
        if (!stars.readable || (!star && !keyless)) {
          arguments.stars.emplace_back();
        } else {
          arguments.stars.push_back(star ? *star : *base + count++);
        }
      }
    }
    arguments.value = keyless ? *base + count++ : *number;
  }
  return taken;
}

SourcePairing::SourcePairing(std::span<const PlaceholderOccurrence> source,
                             std::span<const TakenArguments> taken) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    by_argument_.try_emplace(taken[i].value
                                 ? argument_key(syntax_family(source[i].syntax), *taken[i].value)
                                 : placeholder_argument(source[i].syntax, source[i].key),
                             i);
  }
}

std::optional<std::size_t> SourcePairing::source_of(const PlaceholderOccurrence& occurrence,
                                                    const TakenArguments& taken) const {
  auto found =
      by_argument_.find(taken.value ? argument_key(syntax_family(occurrence.syntax), *taken.value)
                                    : placeholder_argument(occurrence.syntax, occurrence.key));
  if (found == by_argument_.end()) return std::nullopt;
  return found->second;
}

}  // namespace pavix::placeholder
