#include "placeholder/detect.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "placeholder/recognisers.hpp"
#include "placeholder/scan_context.hpp"
#include "placeholder/start_bytes.hpp"
#include "placeholder/trial_plans.hpp"
#include "placeholder/url_word.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;

// A recogniser's match, with the syntax that made it.
struct Match {
  S syntax;
  Recognition recognition;
};

class Scanner {
 public:
  Scanner(std::string_view text, const PlaceholderOptions& options, DateDirectives dates,
          std::vector<PlaceholderOccurrence>& occurrences)
      : text_(text),
        options_(options),
        context_(text, options, dates == DateDirectives::each_a_placeholder),
        plans_(plans_for(options)),
        occurrences_(occurrences) {
    // A start byte was seen, and texts that hold one mostly hold a few placeholders.
    occurrences_.reserve(4);
  }

  // With `token_like`, whether the text holds kTokenOpening is noted there too.
  void run(std::size_t first_start, bool* token_like = nullptr) {
    const std::size_t n = text_.size();
    for (std::size_t p = first_start; p < n;) {
      // Every other byte, continuation bytes included, just moves the scan on.
      p = next_start_byte(text_, p);
      if (p >= n) break;
      std::size_t skip = 1;
      const std::optional<Match> match = examine(p, skip);
      std::size_t next = p + (match ? 1 : skip);
      if (match && match->recognition.end > p && match->recognition.end <= n) {
        record(p, *match);
        next = match->recognition.end;
      }
      // The scan stops at every "{" but those it moves over.
      if (token_like && !*token_like) *token_like = opens_token_within(p, next);
      p = next;
    }
  }

 private:
  // The match at a start byte, if any. Without one, `skip` says how far to move on.
  std::optional<Match> examine(std::size_t p, std::size_t& skip) {
    switch (text_[p]) {
      case '{':
        return at_brace(p, skip);
      case '$':
        return try_plan(p, plans_.dollar);
      case '%':
        return at_percent(p, skip);
      case '\\':
        if (next_is(p, '(')) return try_plan(p, plans_.backslash_paren);
        return std::nullopt;
      case '~':
        // "~~" is an escaped tilde; the second one is examined on its own.
        if (next_is(p, '~')) return std::nullopt;
        return try_plan(p, plans_.tilde);
      default:
        return std::nullopt;
    }
  }

  std::optional<Match> at_brace(std::size_t p, std::size_t& skip) {
    const bool double_brace = next_is(p, '{');
    // Without mustache, "{{" is an escaped brace.
    if (double_brace && plans_.double_brace.count == 0) {
      skip = 2;
      return std::nullopt;
    }
    // The "${" form belongs to the "$" rules.
    if (p > 0 && text_[p - 1] == '$') return std::nullopt;
    return try_plan(p, double_brace ? plans_.double_brace : plans_.single_brace);
  }

  std::optional<Match> at_percent(std::size_t p, std::size_t& skip) {
    if (next_is(p, '%')) {
      // "%%" is one literal percent sign in every printf language, so where a printf syntax
      // would be tried the pair is passed over whole ("100%% done" holds no "% d"). Qt and
      // boost read "%%1" as a percent sign before "%1": there only the first one is skipped.
      if (plans_.percent_pair_is_literal) skip = 2;
      return std::nullopt;
    }
    if (options_.auto_detect && p + 2 < text_.size() &&
        is_hex_digit(static_cast<unsigned char>(text_[p + 1])) &&
        is_hex_digit(static_cast<unsigned char>(text_[p + 2])) &&
        url_word_.url_like_before(text_, p)) {
      // A percent-encoded byte of a URL, not a placeholder.
      return std::nullopt;
    }
    return try_plan(p, plans_.percent);
  }

  // The first match of the plan.
  std::optional<Match> try_plan(std::size_t p, const TrialPlans::Plan& plan) {
    for (const auto& trial : plan.order()) {
      const Recognised answer = trial.recognise(context_, p, trial.syntax);
      if (answer.status == Recognised::Status::match) {
        return Match{trial.syntax, answer.recognition};
      }
    }
    return std::nullopt;
  }

  bool next_is(std::size_t p, char c) const { return p + 1 < text_.size() && text_[p + 1] == c; }

  // Whether kTokenOpening begins at a byte of [from, to).
  bool opens_token_within(std::size_t from, std::size_t to) const {
    if (to == from + 1) return text_.compare(from, kTokenOpening.size(), kTokenOpening) == 0;
    const std::size_t found = text_.find(kTokenOpening, from);
    return found != std::string_view::npos && found < to;
  }

  void record(std::size_t p, const Match& match) {
    const Recognition& found = match.recognition;
    if (found.end - p > options_.max_placeholder_bytes) {
      throw placeholder_too_large(p, options_.max_placeholder_bytes);
    }
    std::optional<std::size_t> key_start;
    std::optional<std::size_t> key_end;
    std::string_view key;
    if (found.key) {
      key_start = found.key->start;
      key_end = found.key->end;
      key = text_.substr(found.key->start, found.key->end - found.key->start);
    }
    std::array<char, 24> automatic_key{'@'};
    if (key.empty()) {
      // Keyless placeholders are numbered per family, in text order.
      const auto family = static_cast<std::size_t>(syntax_family(match.syntax));
      const std::uint32_t bit = std::uint32_t{1} << family;
      if ((counted_families_ & bit) == 0) {
        counted_families_ |= bit;
        keyless_counters_[family] = 0;
      }
      const auto written =
          std::to_chars(automatic_key.data() + 1, automatic_key.data() + automatic_key.size(),
                        keyless_counters_[family]++);
      key = std::string_view(automatic_key.data(),
                             static_cast<std::size_t>(written.ptr - automatic_key.data()));
    }
    // Each string made once: most texts are short and their occurrences few, so a
    // copy of the two strings per occurrence is a good part of the scan.
    occurrences_.push_back({match.syntax, found.role, found.value_type, std::string(key), p,
                            found.end, key_start, key_end,
                            std::string(text_.substr(p, found.end - p))});
    if (occurrences_.size() > options_.max_occurrences) {
      throw occurrence_limit_exceeded(options_.max_occurrences);
    }
  }

  // The plans depend on the syntax lists and automatic detection only.
  const TrialPlans& plans_for(const PlaceholderOptions& options) {
    if (options.auto_detect && options.syntaxes.empty() && options.disabled_syntaxes.empty()) {
      return TrialPlans::automatic();
    }
    return own_plans_.emplace(options);
  }

  std::string_view text_;
  const PlaceholderOptions& options_;
  ScanContext context_;
  std::optional<TrialPlans> own_plans_;
  const TrialPlans& plans_;
  UrlWordTracker url_word_;
  // The running count of keyless placeholders of each family; a family's count starts at
  // its first one (bit `family` of counted_families_), so a scan clears only what it uses.
  static_assert(kFamilyCount <= 32);
  std::uint32_t counted_families_ = 0;
  std::array<std::uint64_t, kFamilyCount> keyless_counters_;
  std::vector<PlaceholderOccurrence>& occurrences_;
};

}  // namespace

std::vector<PlaceholderOccurrence> detect_placeholders_in_text(std::string_view text,
                                                               const PlaceholderOptions& options,
                                                               DateDirectives dates) {
  std::vector<PlaceholderOccurrence> found;
  detect_placeholders_into(text, options, found, dates);
  return found;
}

void detect_placeholders_into(std::string_view text, const PlaceholderOptions& options,
                              std::vector<PlaceholderOccurrence>& found, DateDirectives dates) {
  found.clear();
  if (text.size() > options.max_input_bytes) {
    throw input_too_large(text.size(), options.max_input_bytes);
  }
  // Most texts hold no byte that can begin a placeholder: nothing to set up for them.
  const std::size_t first_start = next_start_byte(text, 0);
  if (first_start == text.size()) return;
  Scanner(text, options, dates, found).run(first_start);
}

void scan_placeholders_from(std::string_view text, std::size_t first_start,
                            const PlaceholderOptions& options, ScannedText& out,
                            DateDirectives dates) {
  out.found.clear();
  out.token_like = false;
  if (text.size() > options.max_input_bytes) {
    throw input_too_large(text.size(), options.max_input_bytes);
  }
  if (first_start >= text.size()) return;
  Scanner(text, options, dates, out.found).run(first_start, &out.token_like);
}

}  // namespace pavix::placeholder
