#include "po_output/entry_msgfmt_check.hpp"

#include <algorithm>
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"

namespace pavix::po_output {
namespace {

bool begins_with_line_feed(std::string_view text) {
  return text.starts_with('\n');
}
bool ends_with_line_feed(std::string_view text) {
  return text.ends_with('\n');
}

// The line feeds msgfmt compares: `other` must begin and end with one where the msgid does.
void check_line_feeds(std::string_view msgid, std::string_view other, std::string_view name,
                      std::string_view unit_id) {
  if (begins_with_line_feed(other) != begins_with_line_feed(msgid))
    refuse_po_unit(unit_id, error_text(ErrorCode::po_msgfmt_line_feed_start, {name}));
  if (ends_with_line_feed(other) != ends_with_line_feed(msgid))
    refuse_po_unit(unit_id, error_text(ErrorCode::po_msgfmt_line_feed_end, {name}));
}

bool has_flag(const PoEntry& entry, std::string_view flag) {
  return std::find(entry.flags.begin(), entry.flags.end(), flag) != entry.flags.end();
}

}  // namespace

void refuse_po_unit(std::string_view unit_id, std::string_view why) {
  throw_error(ErrorCode::po_unit_not_writable, text::display_quoted(unit_id), why);
}

bool is_translated_plural_entry(const PoEntry& entry) {
  if (entry.msgid_plural.empty() || entry.obsolete || entry.msgid.empty() ||
      has_flag(entry, "fuzzy"))
    return false;
  const auto first = entry.plural_forms.find(0);
  return first != entry.plural_forms.end() && !first->second.empty();
}

void check_po_plural_count_for_msgfmt(const PoEntry& entry, std::optional<std::uint32_t> nplurals,
                                      const PoFormUnitId& unit_of_form) {
  if (!is_translated_plural_entry(entry)) return;
  if (!nplurals) refuse_po_unit(unit_of_form(0), error_text(ErrorCode::po_msgfmt_no_nplurals, {}));
  const auto past = entry.plural_forms.lower_bound(*nplurals);
  if (past != entry.plural_forms.end()) {
    refuse_po_unit(unit_of_form(past->first),
                   error_text(ErrorCode::po_msgfmt_form_past_nplurals,
                              {std::to_string(past->first), std::to_string(*nplurals)}));
  }
}

void check_po_entry_for_msgfmt(const PoEntry& entry, std::string_view unit_id) {
  auto separator = [](std::string_view text) { return text.find('\x04') != text.npos; };
  if ((entry.msgctxt && separator(*entry.msgctxt)) || separator(entry.msgid) ||
      separator(entry.msgid_plural) || separator(entry.msgstr) ||
      std::any_of(entry.previous.begin(), entry.previous.end(), separator) ||
      std::any_of(entry.plural_forms.begin(), entry.plural_forms.end(),
                  [&](const auto& form) { return separator(form.second); }) ||
      std::any_of(entry.form_rows.begin(), entry.form_rows.end(),
                  [&](const PoFormRow& row) { return separator(row.target); }))
    refuse_po_unit(unit_id, error_text(ErrorCode::po_msgfmt_context_separator, {}));
  // msgfmt compiles neither obsolete nor fuzzy entries, nor checks the header or an
  // untranslated entry.
  if (entry.obsolete || entry.msgid.empty() ||
      std::find(entry.flags.begin(), entry.flags.end(), "fuzzy") != entry.flags.end())
    return;
  if (entry.msgid_plural.empty()) {
    if (!entry.msgstr.empty()) check_line_feeds(entry.msgid, entry.msgstr, "msgstr", unit_id);
    return;
  }
  // msgfmt takes a plural entry with an empty msgstr[0] for untranslated; once msgstr[0] is
  // set it compares every form, an empty one too.
  const auto first = entry.plural_forms.find(0);
  const bool first_set = first != entry.plural_forms.end() && !first->second.empty();
  if (first_set) {
    for (const auto& [index, text] : entry.plural_forms)
      check_line_feeds(entry.msgid, text, "msgstr[" + std::to_string(index) + "]", unit_id);
  }
  // Forms not placed yet (a streamed export) wait for the check of the placed entry: which
  // of them is msgstr[0] is not known before.
  if (first_set) check_line_feeds(entry.msgid, entry.msgid_plural, "msgid_plural", unit_id);
}

}  // namespace pavix::po_output
