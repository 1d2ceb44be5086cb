// The Plural-Forms a catalogue is written under, and how the forms of each plural entry get
// there. A plural form's index means what the rule of the catalogue it was read from says
// (po/plural_rule.hpp, carried by the unit); a catalogue holding it must answer every count as
// that catalogue did. So the catalogue's own Plural-Forms (stored with the document, or a
// gettext domain header unit's) is its rule; without one, the rule its units carry: the first
// of them into which the forms of every other can be moved, else the first. Forms made under
// another rule move to the catalogue's form that stands for the same counts; an entry whose
// forms cannot (its rule tells apart counts the catalogue's gives one form) is refused,
// naming its units. Units that carry no rule are placed as before: by their own index, or by
// their plural category under the target locale's rule.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po/plural_rule.hpp"
#include "po_output/entry.hpp"
#include "po_output/entry_building.hpp"

namespace pavix::po_output {

// The entries refused for their plural rule, gathered so that one error names the file and
// every unit.
class PluralRuleRefusals {
 public:
  // Keeps a refusal of each unit of `entry`'s forms (as placed by its own rule).
  void refuse(const PoEntry& entry);
  // Throws pavix::ValueError naming `file`, the catalogue's rule and each unit refused;
  // returns when none was.
  void throw_if_any(std::string_view file, std::string_view catalogue_rule) const;

 private:
  std::string lines_;
  std::size_t count_ = 0;
};

class CataloguePluralRule {
 public:
  using FormMapping = std::optional<std::vector<std::optional<std::uint32_t>>>;

  // `own`: the catalogue's own Plural-Forms, null without one; `carried`: the rules its units
  // carry.
  CataloguePluralRule(const std::string* own, const CarriedPluralRules& carried);

  // The rule the header must be given: the units' chosen one where the catalogue has none of
  // its own; none where it has one or the units carry none.
  const std::optional<std::string>& header_rule() const { return header_rule_; }
  // Whether the catalogue's rule is its own or its units': then the units' plural categories
  // place no form (the target locale's rule is not the catalogue's).
  bool decided() const { return rule_.has_value(); }
  const std::string& rule() const { return *rule_; }

  // Moves the forms of `entry` (placed by the indexes of its own rule) to the catalogue's
  // rule, or keeps a refusal of its units in `refusals` and leaves it as it is.
  void place(PoEntry& entry, PluralRuleRefusals& refusals) const;

 private:
  // How forms of `rule` move: its nplurals (0 where it is no rule gettext could use), the
  // catalogue's forms by the form of `rule` each takes (plural_form_mapping; none where they
  // cannot move), and whether they need not move.
  struct Move {
    std::uint32_t nplurals = 0;
    FormMapping mapping;
    bool same = false;  // `rule` gives every count the form the catalogue's does
  };
  const Move& move_from(const std::string& rule) const;

  std::optional<std::string> rule_;
  std::optional<std::string> header_rule_;
  std::optional<po::PluralMeaning> meaning_;   // of rule_
  mutable std::map<std::string, Move> moves_;  // by the rules of the entries met
};

}  // namespace pavix::po_output
