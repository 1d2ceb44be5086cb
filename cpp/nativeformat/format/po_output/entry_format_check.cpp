/*
 * Judges an entry's translations against the format strings its flags name and gathers the misfits
 * as refusals. The flags are first reduced to the syntaxes that can be read; for each one the
 * original text's arguments are worked out once, and every translation is then compared with them.
 * An original that is invalid or unread ends the check for that syntax only, and an untranslated
 * entry is not checked at all. Nothing is thrown for a misfit here: the caller owns the
 * MsgfmtRefusals and decides what to do with it.
 */
#include "po_output/entry_format_check.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/gettext_format.hpp"

namespace pavix::po_output {
namespace {

using placeholder::GettextArguments;
using placeholder::PlaceholderSyntax;

// The formats msgfmt checks the entry as, with the flag word that names each.
std::vector<std::pair<PlaceholderSyntax, std::string>> checked_formats(const PoEntry& entry) {
  std::vector<std::pair<PlaceholderSyntax, std::string>> formats;
  for (std::string_view flag : entry.flags) {
    // The prefix goes first, so "possible-c-format" is handled as "c-format" from here on and is
    // cancelled by "no-c-format" just the same.
    if (flag.starts_with("possible-")) flag.remove_prefix(9);
    if (!flag.ends_with("-format") || flag.starts_with("no-")) continue;
    if (std::find(entry.flags.begin(), entry.flags.end(), "no-" + std::string(flag)) !=
        entry.flags.end())
      continue;
    const std::optional<PlaceholderSyntax> syntax = placeholder::gettext_flag_syntax(flag);
    if (!syntax) continue;
    if (placeholder::gettext_reads(*syntax)) formats.emplace_back(*syntax, std::string(flag));
  }
  return formats;
}

bool is_translated(const PoEntry& entry) {
  // A plural entry is judged by its form 0, not by msgstr.
  if (!entry.msgid_plural.empty()) return is_translated_plural_entry(entry);
  return !entry.obsolete && !entry.msgid.empty() && !entry.msgstr.empty() &&
         std::find(entry.flags.begin(), entry.flags.end(), "fuzzy") == entry.flags.end();
}

}  // namespace

bool msgfmt_takes(const PoEntry& entry) {
  if (!msgfmt_refusals(entry).empty()) return false;
  MsgfmtRefusals refusals;
  // Only whether anything was refused matters here, so the unit id is left empty and no form is
  // marked in `often`.
  check_po_entry_formats(
      entry, {}, [](std::uint32_t) { return std::string(); }, refusals);
  return refusals.empty();
}

void check_po_entry_formats(const PoEntry& entry, const std::vector<bool>& often,
                            const PoFormUnitId& unit_of_form, MsgfmtRefusals& refusals) {
  if (!is_translated(entry)) return;
  const bool plural = !entry.msgid_plural.empty();
  const std::string_view original_name = plural ? "msgid_plural" : "msgid";
  for (const auto& [syntax, flag] : checked_formats(entry)) {
    const GettextArguments original =
        placeholder::gettext_arguments(plural ? entry.msgid_plural : entry.msgid, syntax);
    const std::string directives =
        syntax == PlaceholderSyntax::librep ? "librep format" : "C format";
    // msgfmt checks no further where the text translated is no format string.
    if (!original.valid || original.unread) continue;
    // `form` only names the text and its unit; `strict` asks for every argument of the original.
    const auto judge = [&](std::uint32_t form, std::string_view text, bool strict) {
      const GettextArguments translation = placeholder::gettext_arguments(text, syntax);
      const std::string name = plural ? "msgstr[" + std::to_string(form) + "]" : "msgstr";
      // Mixed numbering is tested before the other results so that it gets its own message, and
      // the return keeps the same text from being refused for its arguments as well.
      if (translation.mixed) {
        refusals.refuse(entry, unit_of_form(form),
                        {ErrorCode::po_msgfmt_mixed_numbering,
                         error_text(ErrorCode::po_msgfmt_mixed_numbering, {name, directives})});
        return;
      }
      if (translation.unread) return;
      if (!translation.valid || !placeholder::gettext_fits(original, translation, strict, syntax)) {
        refusals.refuse(entry, unit_of_form(form),
                        {ErrorCode::po_msgfmt_format_arguments,
                         error_text(ErrorCode::po_msgfmt_format_arguments,
                                    {name, std::string(original_name), flag})});
      }
    };
    if (!plural) {
      judge(0, entry.msgstr, true);
      continue;
    }
    // A lone form must serve every count, so it is strict. With several, `often` decides, and a
    // form past its end counts as unmarked: with often = {false, true}, form 1 is strict while
    // forms 0 and 2 may leave an argument out.
    const bool several = entry.plural_forms.size() > 1;
    for (const auto& [form, text] : entry.plural_forms)
      judge(form, text, !several || (form < often.size() && often[form]));
  }
}

}  // namespace pavix::po_output
