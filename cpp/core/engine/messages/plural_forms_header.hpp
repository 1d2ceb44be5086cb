// Finding the two settings of a gettext Plural-Forms header value ("nplurals=2;
// plural=(n != 1);"), in time linear in the header's length: headers come from untrusted
// catalogues. Every reader of Plural-Forms headers uses this one function.
//
// The rule, in regular-expression terms (\s is any Unicode white-space character, the dot
// any character but a line feed, \d an ASCII digit; the first match of each counts):
//   nplurals: (?:^|;)\s*nplurals\s*=\s*(\d+)\s*;
//   plural:   (?:^|;)\s*plural\s*=\s*(.+?)\s*;\s*(?:$|\n)      (a terminated expression)
//   and only when no terminated expression exists, an expression running to the end of
//   the header value without a final semicolon, as catalogues often write it:
//             (?:^|;)\s*plural\s*=\s*([^;\s](?:[^;\n]*[^;\s])?)\s*\Z
// where $ matches at the end or before a final line feed and \Z only at the very end.
#pragma once

#include <optional>
#include <string_view>

namespace pavix::messages {

struct PluralFormsSettings {
  // The digits of the nplurals setting, when there is one.
  std::optional<std::string_view> nplurals;
  // The plural expression as captured (it may carry white space at both ends, and is all
  // white space for "plural= ;"), when there is one.
  std::optional<std::string_view> expression;
};

// The settings found in `header` (valid UTF-8); both views point into `header`. Never throws.
PluralFormsSettings find_plural_forms_settings(std::string_view header);

}  // namespace pavix::messages
