/*
 * Settles the one plural rule a catalogue is written under and renumbers the forms of plural
 * entries to it. The constructor fixes the rule; place then finds the move from an entry's rule
 * and rewrites its forms and unit ids together. Entries that cannot move stay unchanged and are
 * gathered in PluralRuleRefusals, so throw_if_any belongs after the last entry is placed.
 */
#include "po_output/plural_rule_placement.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "po_output/entry_unit_id.hpp"

namespace pavix::po_output {
namespace {

// Whether every rule of `meanings` can be moved into `to`.
bool takes_every_rule(const std::optional<po::PluralMeaning>& to,
                      const std::vector<std::optional<po::PluralMeaning>>& meanings) {
  if (!to) return false;
  return std::all_of(meanings.begin(), meanings.end(), [&](const auto& from) {
    return from && po::plural_form_mapping(*from, *to).has_value();
  });
}

}  // namespace

void PluralRuleRefusals::refuse(const PoEntry& entry) {
  // Counts forms, not entries, and includes empty ones: an entry with three forms adds 3.
  for (const auto& [index, text] : entry.plural_forms) {
    const std::string unit_id = po_entry_unit_id(entry, index);
    std::string named = text::display_quoted(unit_id);
    if (unit_id != entry.msgid) named += " (msgid " + text::display_quoted(entry.msgid) + ")";
    ++count_;
    lines_ += "\n  ";
    lines_ += error_text(ErrorCode::po_unit_of_another_plural_rule,
                         {std::move(named), text::display_quoted(entry.plural_rule.value_or(""))});
  }
}

void PluralRuleRefusals::throw_if_any(std::string_view file,
                                      std::string_view catalogue_rule) const {
  if (count_ == 0) return;
  throw_error(ErrorCode::po_units_of_another_plural_rule, text::display_quoted(file),
              std::to_string(count_), text::display_quoted(catalogue_rule), lines_);
}

CataloguePluralRule::CataloguePluralRule(const std::string* own,
                                         const CarriedPluralRules& carried) {
  if (own) {
    rule_ = *own;
  } else if (!carried.rules().empty()) {
    std::vector<std::optional<po::PluralMeaning>> meanings;
    for (const std::string& rule : carried.rules()) meanings.push_back(po::plural_meaning(rule));
    std::size_t chosen = 0;
    // A carried rule without a meaning fails every candidate, and the first rule then stays
    // chosen.
    for (std::size_t i = 0; i < meanings.size(); ++i) {
      if (takes_every_rule(meanings[i], meanings)) {
        chosen = i;
        break;
      }
    }
    rule_ = carried.rules()[chosen];
    // Set only for a rule taken from the units: give_plural_rule appends it as a field, which
    // would be a second Plural-Forms beside a catalogue's own.
    header_rule_ = rule_;
  }
  if (rule_) meaning_ = po::plural_meaning(*rule_);
}

// Works out each distinct rule text once; the map's nodes keep returned references valid as more
// are added. Needs meaning_ to be set, which place checks first.
const CataloguePluralRule::Move& CataloguePluralRule::move_from(const std::string& rule) const {
  const auto known = moves_.find(rule);
  if (known != moves_.end()) return known->second;
  Move move;
  if (const std::optional<po::PluralMeaning> from = po::plural_meaning(rule)) {
    move.nplurals = from->nplurals;
    move.mapping = po::plural_form_mapping(*from, *meaning_);
    move.same = *from == *meaning_;
  }
  return moves_.emplace(rule, std::move(move)).first->second;
}

void CataloguePluralRule::place(PoEntry& entry, PluralRuleRefusals& refusals) const {
  // An entry of no rule, or of the catalogue's own, keeps its indexes; so does every entry of
  // a catalogue whose own rule gettext cannot evaluate (msgfmt refuses that catalogue).
  if (entry.msgid_plural.empty() || !entry.plural_rule || !meaning_ || *entry.plural_rule == *rule_)
    return;
  const Move& move = move_from(*entry.plural_rule);
  // The same rule written otherwise: the indexes stand, a form past the count is msgfmt's check.
  if (move.same) return;
  const FormMapping& mapping = move.mapping;
  const bool holds_text = std::any_of(entry.plural_forms.begin(), entry.plural_forms.end(),
                                      [](const auto& form) { return !form.second.empty(); });
  // A form past its own rule's nplurals stands for no count: nothing says where it goes.
  const bool past_its_count = std::any_of(
      entry.plural_forms.begin(), entry.plural_forms.end(),
      [&](const auto& form) { return !form.second.empty() && form.first >= move.nplurals; });
  // Empty forms lose nothing, so only an entry with text is refused. Under an nplurals of 2, text
  // at index 2 is refused even when a mapping exists.
  if (holds_text && (!mapping || past_its_count)) {
    refusals.refuse(entry);
    return;
  }
  // Built apart from the entry because forms may swap: a mapping of {1, 0} turns {0: a, 1: b} into
  // {0: b, 1: a}. The old unit ids must also be read before they are cleared.
  std::map<std::uint32_t, std::string> forms;
  std::map<std::uint32_t, std::string> unit_ids;
  for (std::uint32_t form = 0; form < meaning_->nplurals; ++form) {
    std::string& text = forms[form];
    const std::optional<std::uint32_t> from = mapping ? (*mapping)[form] : std::nullopt;
    // The form already exists with empty text, so one without a source is still written, but gets
    // no unit id.
    if (!from) continue;
    if (const auto held = entry.plural_forms.find(*from); held != entry.plural_forms.end())
      text = held->second;
    unit_ids[form] = po_entry_unit_id(entry, *from);
  }
  entry.plural_forms = std::move(forms);
  entry.unit_ids.clear();
  for (const auto& [form, unit_id] : unit_ids) keep_po_unit_id(entry, form, unit_id);
  // Makes a second place of the same entry return early instead of moving its forms again.
  entry.plural_rule = rule_;
}

}  // namespace pavix::po_output
