#include "format/placeholder/detect.hpp"

#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "format/placeholder/recognisers.hpp"
#include "format/placeholder/scan_context.hpp"
#include "format/placeholder/url_word.hpp"

namespace pavix::nativeformat::placeholder {
namespace {

using S = PlaceholderSyntax;
using F = PlaceholderFamily;

// The only bytes that can begin a placeholder.
constexpr std::array<bool, 256> kStartBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'{', '$', '%', '\\', '~'}) table[c] = true;
  return table;
}();

// Which syntaxes this call may try, and how.
class SyntaxSelection {
 public:
  explicit SyntaxSelection(const PlaceholderOptions& options) : auto_detect_(options.auto_detect) {
    for (S syntax : options.disabled_syntaxes) disabled_[index(syntax)] = true;
    for (S syntax : options.syntaxes) {
      listed_[index(syntax)] = true;
      if (disabled_[index(syntax)]) continue;
      enabled_[index(syntax)] = true;
      auto& family = by_family_[static_cast<std::size_t>(syntax_family(syntax))];
      family.members[family.count++] = syntax;
    }
  }

  bool enabled(S syntax) const { return enabled_[index(syntax)]; }

  // Tried by the automatic rules: not switched off, and not already tried as enabled.
  bool automatic(S syntax) const {
    return auto_detect_ && !disabled_[index(syntax)] && !listed_[index(syntax)];
  }

  // The enabled syntaxes of a family, in the caller's order.
  std::span<const S> enabled_in(F family) const {
    const auto& entry = by_family_[static_cast<std::size_t>(family)];
    return {entry.members.data(), entry.count};
  }

 private:
  static std::size_t index(S syntax) { return static_cast<std::size_t>(syntax); }

  struct FamilyMembers {
    std::array<S, kSyntaxCount> members{};
    std::size_t count = 0;
  };

  bool auto_detect_;
  std::array<bool, kSyntaxCount> disabled_{};
  std::array<bool, kSyntaxCount> listed_{};
  std::array<bool, kSyntaxCount> enabled_{};
  std::array<FamilyMembers, kFamilyCount> by_family_{};
};

// A recogniser's match, with the syntax that made it.
struct Match {
  S syntax;
  Recognition recognition;
};

using Attempt = PlaceholderResult<std::optional<Match>>;

class Scanner {
 public:
  Scanner(std::string_view text, const PlaceholderOptions& options)
      : text_(text), options_(options), context_(text, options), selection_(options) {}

  PlaceholderResult<std::vector<PlaceholderOccurrence>> run() {
    std::size_t p = 0;
    const std::size_t n = text_.size();
    while (p < n) {
      // Every other byte, continuation bytes included, just moves the scan on.
      if (!kStartBytes[static_cast<unsigned char>(text_[p])]) {
        ++p;
        continue;
      }
      Step step = examine(p);
      if (!step.attempt) return step.attempt.error();
      if (const auto& match = step.attempt.value()) {
        const Recognition& found = match->recognition;
        if (found.end > p && found.end <= n) {
          if (auto error = record(p, *match)) return std::move(*error);
          p = found.end;
          continue;
        }
        step.skip = 1;
      }
      p += step.skip;
    }
    return std::move(occurrences_);
  }

 private:
  // What happens at a start byte: a recogniser's answer, or how far to move on without one.
  struct Step {
    Attempt attempt = std::optional<Match>();
    std::size_t skip = 1;
  };

  Step examine(std::size_t p) {
    switch (text_[p]) {
      case '{':
        return at_brace(p);
      case '$':
        return {
            try_all(p, {enabled_one(S::ecmascript_template), automatic_one(S::ecmascript_template),
                        enabled_one(S::shell_parameter)})};
      case '%':
        return at_percent(p);
      case '\\':
        if (next_is(p, '(')) return {try_all(p, {enabled_one(S::swift_interpolation)})};
        return {};
      case '~':
        // "~~" is an escaped tilde; the second one is examined on its own.
        if (next_is(p, '~')) return {};
        return {try_all(p, {enabled_family(F::tilde)})};
      default:
        return {};
    }
  }

  Step at_brace(std::size_t p) {
    const bool double_brace = next_is(p, '{');
    if (double_brace) {
      const bool mustache_possible =
          !selection_.enabled_in(F::mustache).empty() || selection_.automatic(S::mustache);
      // Without mustache, "{{" is an escaped brace.
      if (!mustache_possible) return {.skip = 2};
    }
    // The "${" form belongs to the "$" rules.
    if (p > 0 && text_[p - 1] == '$') return {};
    if (double_brace) {
      return {try_all(p, {enabled_family(F::mustache), automatic_one(S::mustache)})};
    }
    return {try_all(p, {enabled_one(S::unicode_message_format_2), enabled_one(S::fluent),
                        enabled_family(F::message), enabled_family(F::brace),
                        automatic_one(S::fluent), automatic_one(S::python_brace)})};
  }

  Step at_percent(std::size_t p) {
    // "%%" is an escaped percent sign; the second one is examined on its own.
    if (next_is(p, '%')) return {};
    if (options_.auto_detect && p + 2 < text_.size() &&
        is_hex_digit(static_cast<unsigned char>(text_[p + 1])) &&
        is_hex_digit(static_cast<unsigned char>(text_[p + 2])) &&
        url_word_.url_like_before(text_, p)) {
      // A percent-encoded byte of a URL, not a placeholder.
      return {};
    }
    return {try_all(p, {enabled_family(F::printf), automatic_one(S::c_printf),
                        enabled_one(S::object_pascal), enabled_family(F::compiler),
                        enabled_one(S::boost), enabled_family(F::qt), automatic_one(S::qt_arg)})};
  }

  // One group of candidates: the enabled members of a family or a single syntax.
  struct Candidates {
    std::span<const S> family;
    std::optional<S> single;
  };

  Candidates enabled_family(F family) const { return {selection_.enabled_in(family), {}}; }
  Candidates enabled_one(S syntax) const {
    return {{}, selection_.enabled(syntax) ? std::optional<S>(syntax) : std::nullopt};
  }
  Candidates automatic_one(S syntax) const {
    return {{}, selection_.automatic(syntax) ? std::optional<S>(syntax) : std::nullopt};
  }

  // The first match among the groups, tried in order; an error ends the detection.
  Attempt try_all(std::size_t p, std::initializer_list<Candidates> groups) {
    for (const Candidates& group : groups) {
      if (group.single) {
        if (auto attempt = try_one(p, *group.single); !attempt || attempt.value()) return attempt;
      }
      for (S syntax : group.family) {
        if (auto attempt = try_one(p, syntax); !attempt || attempt.value()) return attempt;
      }
    }
    return std::optional<Match>();
  }

  Attempt try_one(std::size_t p, S syntax) {
    Recognised answer = recognise(context_, p, syntax);
    if (!answer) return answer.error();
    if (!answer.value()) return std::optional<Match>();
    return std::optional<Match>(Match{syntax, *answer.value()});
  }

  bool next_is(std::size_t p, char c) const { return p + 1 < text_.size() && text_[p + 1] == c; }

  std::optional<PlaceholderError> record(std::size_t p, const Match& match) {
    const Recognition& found = match.recognition;
    if (found.end - p > options_.max_placeholder_bytes) {
      return placeholder_too_large(p, options_.max_placeholder_bytes);
    }
    PlaceholderOccurrence occurrence{
        .syntax = match.syntax,
        .role = found.role,
        .value_type = found.value_type,
        .key = {},
        .start_byte = p,
        .end_byte = found.end,
        .key_start_byte = {},
        .key_end_byte = {},
        .original_text = std::string(text_.substr(p, found.end - p)),
    };
    if (found.key) {
      occurrence.key_start_byte = found.key->start;
      occurrence.key_end_byte = found.key->end;
      occurrence.key = text_.substr(found.key->start, found.key->end - found.key->start);
    }
    if (occurrence.key.empty()) {
      // Keyless placeholders are numbered per family, in text order.
      auto& counter = keyless_counters_[static_cast<std::size_t>(syntax_family(match.syntax))];
      occurrence.key = "@" + std::to_string(counter++);
    }
    occurrences_.push_back(std::move(occurrence));
    if (occurrences_.size() > options_.max_occurrences) {
      return occurrence_limit_exceeded(options_.max_occurrences);
    }
    return std::nullopt;
  }

  std::string_view text_;
  const PlaceholderOptions& options_;
  ScanContext context_;
  SyntaxSelection selection_;
  UrlWordTracker url_word_;
  std::array<std::uint64_t, kFamilyCount> keyless_counters_{};
  std::vector<PlaceholderOccurrence> occurrences_;
};

}  // namespace

PlaceholderResult<std::vector<PlaceholderOccurrence>> detect_placeholders_in_text(
    std::string_view text, const PlaceholderOptions& options) {
  if (text.size() > options.max_input_bytes) {
    return input_too_large(text.size(), options.max_input_bytes);
  }
  return Scanner(text, options).run();
}

}  // namespace pavix::nativeformat::placeholder
