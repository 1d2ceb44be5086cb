// A catalogue's Plural-Forms value read as gettext reads it: the number of forms and the
// expression that sends each count to the index of its msgstr[n]. What the index of a plural
// form means is this rule; a reader hands it on with each form and the writer compares rules
// by the forms they give the same counts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "po/text_split.hpp"

namespace pavix::po {

// The key of a plural form's Plural record extensions that holds the Plural-Forms value of the
// catalogue the form was read from, beside its "gettext_index": what that index means.
inline constexpr std::string_view kPluralRuleExtension = "gettext_plural_forms";

// The parsed expression of one rule. The expression is gettext's: n, decimal numbers,
// parentheses, "!", "*", "/", "%", "+", "-", comparisons, "&&", "||" and "?:", computed in
// unsigned 64-bit arithmetic.
class PluralExpression {
 public:
  // What reading the expression found.
  enum class Reading : std::uint8_t {
    read,
    missing,            // there is no "plural="
    not_an_expression,  // a syntax error, an unknown name, nothing
    too_deep,           // nests deeper than kMaxPluralExpressionDepth
    too_long,           // has more than kMaxPluralExpressionNodes parts
  };

  // The expression after "plural=" in `plural_forms` (up to the next ";"); none when it is not
  // read (`reading`, where given, says why).
  static std::optional<PluralExpression> read(std::string_view plural_forms,
                                              Reading* reading = nullptr);

  // The expression's value for `n`; none where it divides by zero.
  std::optional<std::uint64_t> value(std::uint64_t n) const;

  struct Node {
    char op = 0;   // 'n', '#' (number), '~' ("!"), '?', or a binary operator's first character
    char op2 = 0;  // its second character ("<=", "==", "&&", ...), 0 for one of one character
    std::uint64_t value = 0;
    int a = -1, b = -1, c = -1;
  };

 private:
  std::vector<Node> nodes_;
  int root_ = 0;
};

// The form of each of `counts` under a Plural-Forms value of `nplurals` forms; none where the
// expression cannot be read or evaluated for one of them, or gives a form past the count.
std::optional<std::vector<std::uint32_t>> plural_forms_of(std::string_view plural_forms,
                                                          std::uint32_t nplurals,
                                                          std::span<const std::uint64_t> counts);

// What a rule means: its nplurals and the form it gives each count of kPluralRuleCounts (0 to
// 2000, then 10000, 100000, 1000000, 2000000 and 10000000, the counts a language's rules are
// told apart by). Two rules giving every such count the same form mean the same.
struct PluralMeaning {
  std::uint32_t nplurals = 0;
  std::vector<std::uint32_t> forms;  // by count, in the order of plural_rule_counts()
  bool operator==(const PluralMeaning&) const = default;
};
std::span<const std::uint64_t> plural_rule_counts();

// The meaning of a Plural-Forms value; none when its nplurals is not 1 to
// kMaxExpectedPluralForms or its expression cannot give every count a form below it (no rule
// gettext could use).
std::optional<PluralMeaning> plural_meaning(std::string_view plural_forms);

// The Plural-Forms value a catalogue's plural forms carry (kPluralRuleExtension): the header's,
// whether gettext can use it or not, when it states its count of forms in digits or msgfmt
// refuses it whatever its messages (plural_forms_refused); none otherwise. A header whose
// expression nests deeper than kMaxPluralExpressionDepth is refused (pavix::ValueError naming
// `file`, the catalogue read).
std::optional<std::string> carried_plural_rule(const std::vector<TextPair>& header_fields,
                                               std::string_view file);

// Whether `msgfmt -c` refuses a catalogue whose header holds the Plural-Forms `plural_forms`,
// whatever its messages: an nplurals that is no count of forms, or an expression it cannot
// read or that gives a count no form below nplurals (a division by zero, a negative value, a
// value past nplurals). A value lacking nplurals or the expression is refused only by a
// translated plural message (the writers' check of each entry).
bool plural_forms_refused(std::string_view plural_forms);

// Whether `plural_forms` is a template's placeholder ("nplurals=INTEGER; plural=EXPRESSION;",
// or any value stating no count of forms in digits that msgfmt does not refuse outright): the
// rule a translator fills in, which a catalogue written for a language takes from its locale.
bool is_placeholder_plural_forms(std::string_view plural_forms);

// The same for a catalogue's header kept as its metadata JSON (the "po_metadata_json" of its
// XLIFF and TMX forms); none where that is no JSON object of fields, or its rule nests too
// deeply to read.
std::optional<std::string> carried_plural_rule_of_metadata(std::string_view metadata_json);

// The form of `from` that each form of `to` takes its text from: for form j of `to`, the one
// form `from` gives every count `to` sends to j (none for a form no count reaches). None when
// `to` sends to one form counts `from` tells apart: a catalogue of rule `to` cannot say what
// the forms of `from` say.
std::optional<std::vector<std::optional<std::uint32_t>>> plural_form_mapping(
    const PluralMeaning& from, const PluralMeaning& to);

}  // namespace pavix::po
