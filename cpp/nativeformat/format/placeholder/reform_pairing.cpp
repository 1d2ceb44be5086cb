#include "placeholder/reform_pairing.hpp"

#include <array>
#include <string_view>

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

// The argument each Lisp or Scheme directive of `text` takes, by the offset of its "~": one
// each in turn, from where the gotos before it ("~n@*" to argument n, "~n*" n forward, "~n:*"
// n back) leave the count. None where a directive takes another number of arguments, or takes
// its parameter from one ("~vD"), which leaves the count to the runtime.
std::optional<std::unordered_map<std::size_t, std::uint64_t>> tilde_arguments(
    std::string_view text) {
  std::unordered_map<std::size_t, std::uint64_t> taken;
  std::uint64_t next = 0;
  for (std::size_t at = text.find('~'); at != std::string_view::npos; at = text.find('~', at)) {
    const std::size_t start = at++;
    std::optional<std::uint64_t> parameter;
    bool colon = false;
    bool at_sign = false;
    while (at < text.size()) {
      const char c = text[at];
      if (is_ascii_digit(static_cast<unsigned char>(c))) {
        const std::size_t end = text.find_first_not_of("0123456789", at);
        if (!parameter) parameter = decimal(text.substr(at, end - at));
        if (!parameter) return std::nullopt;
        at = end == std::string_view::npos ? text.size() : end;
      } else if (c == '\'') {
        at += 2;  // a parameter made of the character after it
      } else if (c == ',' || c == '+' || c == '-') {
        ++at;
      } else if (c == ':') {
        colon = true;
        ++at;
      } else if (c == '@') {
        at_sign = true;
        ++at;
      } else {
        break;
      }
    }
    if (at >= text.size()) return std::nullopt;
    const char directive = text[at++];
    if (directive == '*') {
      const std::uint64_t count = parameter.value_or(at_sign ? 0 : 1);
      if (at_sign) {
        next = count;
      } else if (colon) {
        if (count > next) return std::nullopt;
        next -= count;
      } else {
        next += count;
      }
    } else if (std::string_view("AaSsWwDdBbOoXxCcFfEeGgRr$").find(directive) !=
               std::string_view::npos) {
      taken.emplace(start, next++);
    } else if (std::string_view("%&|~\n").find(directive) == std::string_view::npos) {
      return std::nullopt;
    }
  }
  return taken;
}

std::string argument_key(PlaceholderFamily family, std::uint64_t position) {
  return std::string(1, static_cast<char>('A' + static_cast<int>(family))) + "#" +
         std::to_string(position);
}

}  // namespace

bool writes_key(const PlaceholderOccurrence& occurrence) {
  return occurrence.key_start_byte.has_value();
}

std::optional<std::uint64_t> counted_from(PlaceholderFamily family) {
  if (family == PlaceholderFamily::tilde) return 0;
  return first_argument(family);
}

std::vector<TakenArguments> taken_arguments(std::string_view text,
                                            std::span<const PlaceholderOccurrence> occurrences) {
  std::vector<TakenArguments> taken(occurrences.size());
  std::array<std::uint64_t, kFamilyCount> counted{};  // keyless arguments taken so far
  // Lisp's and Scheme's directives, read once the text holds one; none read where one of them
  // is not a directive the reading found ("~a" of "~~a").
  std::optional<std::optional<std::unordered_map<std::size_t, std::uint64_t>>> tilde;
  const auto read_tilde = [&] {
    tilde = tilde_arguments(text);
    for (const PlaceholderOccurrence& occurrence : occurrences) {
      if (*tilde && syntax_family(occurrence.syntax) == PlaceholderFamily::tilde &&
          !(*tilde)->contains(occurrence.start_byte)) {
        *tilde = std::nullopt;
      }
    }
  };
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    const PlaceholderOccurrence& occurrence = occurrences[i];
    const PlaceholderFamily family = syntax_family(occurrence.syntax);
    if (family == PlaceholderFamily::tilde) {
      if (!tilde) read_tilde();
      if (*tilde) taken[i].value = (*tilde)->at(occurrence.start_byte);
      continue;
    }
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

std::string argument_identity(const PlaceholderOccurrence& occurrence,
                              const TakenArguments& taken) {
  return taken.value ? argument_key(syntax_family(occurrence.syntax), *taken.value)
                     : placeholder_argument(occurrence.syntax, occurrence.key);
}

SourcePairing::SourcePairing(std::span<const PlaceholderOccurrence> source,
                             std::span<const TakenArguments> taken) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    by_argument_.try_emplace(argument_identity(source[i], taken[i]), i);
  }
}

std::optional<std::size_t> SourcePairing::source_of(const PlaceholderOccurrence& occurrence,
                                                    const TakenArguments& taken) const {
  auto found = by_argument_.find(argument_identity(occurrence, taken));
  if (found == by_argument_.end()) return std::nullopt;
  return found->second;
}

}  // namespace pavix::placeholder
