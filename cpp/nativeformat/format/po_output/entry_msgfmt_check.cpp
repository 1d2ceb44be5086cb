#include "po_output/entry_msgfmt_check.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "pavix/common/errors.hpp"
#include "pavix/po/literal.hpp"
#include "pavix/text/display_quoted.hpp"
#include "po/limits.hpp"
#include "po/plural_rule.hpp"

namespace pavix::po_output {
namespace {

bool begins_with_line_feed(std::string_view text) {
  return text.starts_with('\n');
}
bool ends_with_line_feed(std::string_view text) {
  return text.ends_with('\n');
}

bool holds_separator(std::string_view text) {
  return text.find('\x04') != std::string_view::npos;
}

// A previous ("#|") line is kept as written: msgfmt reads its string, where "\004" and "\x04"
// are U+0004 too.
bool previous_holds_separator(std::string_view raw) {
  if (holds_separator(raw)) return true;
  const std::size_t quote = raw.find('"');
  if (quote == std::string_view::npos) return false;
  std::string_view literal = raw.substr(quote);
  while (!literal.empty() && (literal.back() == ' ' || literal.back() == '\t'))
    literal.remove_suffix(1);
  std::string text;
  return !po::unescape_po_literal(literal, text) && holds_separator(text);
}

bool has_flag(const PoEntry& entry, std::string_view flag) {
  return std::find(entry.flags.begin(), entry.flags.end(), flag) != entry.flags.end();
}

// The line feeds msgfmt compares: `other` must begin and end with one where the msgid does.
std::optional<MsgfmtRefusal> line_feed_refusal(std::string_view msgid, std::string_view other,
                                               const std::string& name) {
  for (const ErrorCode reason :
       {ErrorCode::po_msgfmt_line_feed_start, ErrorCode::po_msgfmt_line_feed_end}) {
    const auto at_edge = reason == ErrorCode::po_msgfmt_line_feed_start ? begins_with_line_feed
                                                                        : ends_with_line_feed;
    if (at_edge(other) != at_edge(msgid)) return MsgfmtRefusal{reason, error_text(reason, {name})};
  }
  return std::nullopt;
}

// The unit as a refusal names it: its id, and the msgid where the id is another text (a unit
// of an XLIFF or TMX file has the converter's id, "po-0").
std::string unit_named(std::string_view unit_id, const PoEntry& entry) {
  std::string named = text::display_quoted(unit_id);
  if (unit_id != entry.msgid) named += " (msgid " + text::display_quoted(entry.msgid) + ")";
  return named;
}

// What to do about a refusal for `reason`, where its own text does not say it.
std::optional<ErrorCode> remedy_of(ErrorCode reason) {
  switch (reason) {
    case ErrorCode::po_msgfmt_line_feed_start:
    case ErrorCode::po_msgfmt_line_feed_end:
      return ErrorCode::po_msgfmt_line_feed_remedy;
    case ErrorCode::po_msgfmt_context_separator:
      return ErrorCode::po_msgfmt_separator_remedy;
    case ErrorCode::po_msgfmt_mixed_numbering:
    case ErrorCode::po_msgfmt_format_arguments:
      return ErrorCode::po_msgfmt_format_remedy;
    case ErrorCode::po_msgfmt_form_past_nplurals:
    case ErrorCode::po_msgfmt_forms_below_nplurals:
      return ErrorCode::po_msgfmt_plural_remedy;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<FormRefusal> msgfmt_refusals(const PoEntry& entry) {
  if ((entry.msgctxt && holds_separator(*entry.msgctxt)) || holds_separator(entry.msgid) ||
      holds_separator(entry.msgid_plural) || holds_separator(entry.msgstr) ||
      std::any_of(entry.previous.begin(), entry.previous.end(), previous_holds_separator) ||
      std::any_of(entry.plural_forms.begin(), entry.plural_forms.end(),
                  [&](const auto& form) { return holds_separator(form.second); }) ||
      std::any_of(entry.form_rows.begin(), entry.form_rows.end(),
                  [&](const PoFormRow& row) { return holds_separator(row.target); })) {
    return {{0,
             {ErrorCode::po_msgfmt_context_separator,
              error_text(ErrorCode::po_msgfmt_context_separator, {})}}};
  }
  // msgfmt compiles neither obsolete nor fuzzy entries, nor checks the header or an
  // untranslated entry.
  if (entry.obsolete || entry.msgid.empty() || has_flag(entry, "fuzzy")) return {};
  std::vector<FormRefusal> refused;
  if (entry.msgid_plural.empty()) {
    if (entry.msgstr.empty()) return {};
    if (auto found = line_feed_refusal(entry.msgid, entry.msgstr, "msgstr"))
      refused.push_back({0, std::move(*found)});
    return refused;
  }
  // msgfmt takes a plural entry with an empty msgstr[0] for untranslated; once msgstr[0] is
  // set it compares every form, an empty one too.
  if (!is_translated_plural_entry(entry)) return {};
  if (auto found = line_feed_refusal(entry.msgid, entry.msgid_plural, "msgid_plural"))
    refused.push_back({0, std::move(*found)});
  for (const auto& [index, text] : entry.plural_forms) {
    if (auto found = line_feed_refusal(entry.msgid, text, "msgstr[" + std::to_string(index) + "]"))
      refused.push_back({index, std::move(*found)});
  }
  // Forms not placed yet (a streamed export) wait for the check of the placed entry: which
  // of them is msgstr[0] is not known before.
  return refused;
}

bool is_translated_plural_entry(const PoEntry& entry) {
  if (entry.msgid_plural.empty() || entry.obsolete || entry.msgid.empty() ||
      has_flag(entry, "fuzzy"))
    return false;
  const auto first = entry.plural_forms.find(0);
  return first != entry.plural_forms.end() && !first->second.empty();
}

void MsgfmtRefusals::check(const PoEntry& entry, std::string_view unit_id) {
  for (auto& [form, refusal] : msgfmt_refusals(entry)) refuse(entry, unit_id, std::move(refusal));
}

void MsgfmtRefusals::check(const PoEntry& entry, const PoFormUnitId& unit_of_form) {
  for (auto& [form, refusal] : msgfmt_refusals(entry))
    refuse(entry, unit_of_form(form), std::move(refusal));
}

void MsgfmtRefusals::check_plural_count(const PoEntry& entry, std::optional<std::uint32_t> nplurals,
                                        const PoFormUnitId& unit_of_form) {
  if (!is_translated_plural_entry(entry)) return;
  if (!nplurals) {
    refuse(entry, unit_of_form(0),
           {ErrorCode::po_msgfmt_no_nplurals, error_text(ErrorCode::po_msgfmt_no_nplurals, {})});
    return;
  }
  // msgfmt counts every form written, an empty one too; those named hold a translation where
  // one does (an empty form among them may only fill a gap), else the first is.
  const auto first_past = entry.plural_forms.lower_bound(*nplurals);
  const auto refuse_form = [&](std::uint32_t form) {
    refuse(entry, unit_of_form(form),
           {ErrorCode::po_msgfmt_form_past_nplurals,
            error_text(ErrorCode::po_msgfmt_form_past_nplurals,
                       {std::to_string(form), std::to_string(*nplurals)})});
  };
  bool named = false;
  for (auto past = first_past; past != entry.plural_forms.end(); ++past) {
    if (past->second.empty()) continue;
    refuse_form(past->first);
    named = true;
  }
  if (!named && first_past != entry.plural_forms.end()) refuse_form(first_past->first);
  // Forms the writer cannot fill up to the count (past kMaxPluralOutputForms) are missing.
  if (entry.plural_forms.size() < *nplurals) {
    refuse(entry, unit_of_form(0),
           {ErrorCode::po_msgfmt_forms_below_nplurals,
            error_text(ErrorCode::po_msgfmt_forms_below_nplurals,
                       {std::to_string(entry.plural_forms.size()), std::to_string(*nplurals)})});
  }
}

void refuse_unusable_plural_forms(const std::vector<po::TextPair>& header_fields,
                                  std::string_view file) {
  const std::string* plural_forms = po::plural_forms_field(header_fields);
  if (!plural_forms) return;
  // Past pavix's own bound on nesting the expression is not read at all; msgfmt reads deeper
  // ones, so the refusal names that bound.
  po::PluralExpression::Reading reading{};
  po::PluralExpression::read(*plural_forms, &reading);
  if (reading == po::PluralExpression::Reading::too_deep) {
    throw_error(ErrorCode::po_plural_expression_too_deep_written, text::display_quoted(file),
                po::kMaxPluralExpressionDepth);
  }
  if (po::plural_forms_refused(*plural_forms))
    throw_error(ErrorCode::po_msgfmt_plural_forms_header, text::display_quoted(file));
}

void MsgfmtRefusals::refuse(const PoEntry& entry, std::string_view unit_id, MsgfmtRefusal refusal) {
  // Each unit is named once, whatever else of its entry msgfmt refuses.
  std::string identity = entry.msgctxt ? *entry.msgctxt + '\x04' : std::string("\x05");
  identity += entry.msgid;
  identity += '\x07';
  identity += unit_id;
  keep(std::move(identity), unit_named(unit_id, entry), refusal);
}

void MsgfmtRefusals::refuse_catalogue(std::string_view unit_id, ErrorCode reason) {
  // No entry's identity is U+0006 alone (each holds U+0004 or begins with U+0005): the
  // catalogue is refused once.
  keep("\x06", text::display_quoted(unit_id), {reason, error_text(reason, {})});
}

void MsgfmtRefusals::keep(std::string identity, std::string named, const MsgfmtRefusal& refusal) {
  if (!entries_.insert(std::move(identity)).second) return;
  ++count_;
  lines_ += "\n  ";
  lines_ += error_text(ErrorCode::po_unit_not_writable, {std::move(named), refusal.text});
  const std::optional<ErrorCode> remedy = remedy_of(refusal.reason);
  if (remedy && std::find(remedies_.begin(), remedies_.end(), *remedy) == remedies_.end())
    remedies_.push_back(*remedy);
}

void MsgfmtRefusals::throw_if_any(std::string_view file) const {
  if (count_ == 0) return;
  std::string remedies;
  for (const ErrorCode remedy : remedies_) remedies += "\n" + error_text(remedy, {});
  throw_error(ErrorCode::po_units_refused_by_msgfmt, text::display_quoted(file),
              std::to_string(count_), lines_, remedies);
}

void refuse_obsolete_entries(const std::vector<PoEntry>& obsolete, MsgfmtRefusals& refusals) {
  for (const PoEntry& entry : obsolete) refusals.check(entry, entry.msgid);
}

}  // namespace pavix::po_output
