/*
 * Decides whether a translation can stand for a query. Empty text and line feeds are compared
 * first, then the placeholders of both texts are detected and split by syntax: those gettext reads
 * are compared by its argument rules, one syntax at a time, and the others by sets of argument
 * identities. Whether the query is a date format decides for both texts which placeholders count.
 */
#include "matching/query_fit.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "placeholder/date_directives.hpp"
#include "placeholder/detect.hpp"
#include "placeholder/gettext_format.hpp"
#include "placeholder/reform_pairing.hpp"

namespace pavix::matching {
namespace {

using placeholder::PlaceholderOccurrence;
using placeholder::PlaceholderSyntax;

// Whether the placeholder takes an argument: a date format's directives name what they print
// and markup shapes the message.
bool takes_argument(const PlaceholderOccurrence& occurrence, bool date_format) {
  if (occurrence.role == placeholder::PlaceholderRole::markup) return false;
  return !date_format ||
         placeholder::syntax_family(occurrence.syntax) != placeholder::PlaceholderFamily::printf;
}

// The arguments the placeholders of syntaxes gettext does not read take, by identity.
std::set<std::string> other_arguments(std::string_view text,
                                      const std::vector<PlaceholderOccurrence>& found,
                                      bool date_format) {
  // The result runs parallel to found, so both are read with the same index below.
  const auto taken = placeholder::taken_arguments(text, found);
  std::set<std::string> identities;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!takes_argument(found[i], date_format) || placeholder::gettext_reads(found[i].syntax))
      continue;
    identities.insert(placeholder::argument_identity(found[i], taken[i]));
  }
  return identities;
}

// Only the first and last characters are looked at: "a\n" and "a" differ, "a\n\n" and "a\n" do
// not.
bool same_line_feeds(std::string_view translation, std::string_view query) {
  return translation.starts_with('\n') == query.starts_with('\n') &&
         translation.ends_with('\n') == query.ends_with('\n');
}

}  // namespace

bool fits_query(std::string_view translation, std::string_view query,
                const placeholder::PlaceholderOptions& options) {
  if ((translation.empty() && !query.empty()) || !same_line_feeds(translation, query)) return false;
  const auto asked = placeholder::detect_placeholders_in_text(query, options);
  const auto given = placeholder::detect_placeholders_in_text(translation, options);
  const bool date_format = placeholder::is_date_format(query);
  std::vector<PlaceholderSyntax> read;
  // Syntaxes are gathered from both texts, so one that occurs in the translation alone is still
  // compared with the query.
  for (const auto* found : {&asked, &given}) {
    for (const PlaceholderOccurrence& occurrence : *found) {
      if (takes_argument(occurrence, date_format) &&
          placeholder::gettext_reads(occurrence.syntax) &&
          std::ranges::find(read, occurrence.syntax) == read.end()) {
        read.push_back(occurrence.syntax);
      }
    }
  }
  for (const PlaceholderSyntax syntax : read) {
    const auto original = placeholder::gettext_arguments(query, syntax);
    // Where the query is no format string gettext reads, it compares nothing.
    if (!original.valid || original.unread) continue;
    const auto translated = placeholder::gettext_arguments(translation, syntax);
    if (!translated.valid || translated.unread ||
        !placeholder::gettext_fits(original, translated, true, syntax)) {
      return false;
    }
  }
  const auto wanted = other_arguments(query, asked, date_format);
  const auto taken = other_arguments(translation, given, date_format);
  // includes needs sorted ranges, which std::set provides. The query's identities must all be
  // among the translation's; further ones in the translation do not fail here.
  return std::ranges::includes(taken, wanted);
}

}  // namespace pavix::matching
