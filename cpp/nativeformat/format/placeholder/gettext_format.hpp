// A format string as gettext's `msgfmt -c` reads it: the arguments its directives take, by
// place or by name, each with the type gettext compares, and whether a translation takes the
// arguments of the text it translates. Read for the formats whose checks we know: C,
// Objective-C, Python, Python brace, JavaScript, PHP, librep and Object Pascal. The PO writers
// refuse what msgfmt would refuse by it, and a match is applicable only where it holds.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "placeholder/catalogue.hpp"
#include "placeholder/occurrence.hpp"

namespace pavix::placeholder {

// What an argument is converted to, as far as gettext tells conversions apart: "d" for C's
// "%d" and "%i", "ld" for "%ld", "u" for "%u", "%x" and "%o"; "any" fits every conversion
// where gettext is lenient (Python's "%s", "%r" and "%a").
using GettextKind = std::string;

// The arguments a format string takes: by name, or by place (from 0).
struct GettextArguments {
  bool valid = true;   // a format string msgfmt reads, as far as we read it
  bool mixed = false;  // invalid because it numbers some directives and not others
  // A "%" we read no directive at, or one msgfmt does not take: what msgfmt makes of the
  // text is not known.
  bool unread = false;
  std::map<std::string, GettextKind> named;
  std::map<std::size_t, GettextKind> placed;
};

// Whether we read `syntax` strings as msgfmt -c does.
bool gettext_reads(PlaceholderSyntax syntax);

// The arguments of `text` read as a `syntax` string (one gettext_reads names). An argument
// taken in two incompatible ways ("%(n)s and %(n)d") makes no format string: msgfmt checks
// nothing against it.
GettextArguments gettext_arguments(std::string_view text, PlaceholderSyntax syntax);

// Whether msgfmt takes `translation` for a translation of `original`: with `strict` it takes
// every argument, else it may leave some out; it takes no other, and each as the original
// converts it (where not `strict`, an argument of any kind fits every conversion).
bool gettext_fits(const GettextArguments& original, const GettextArguments& translation,
                  bool strict, PlaceholderSyntax syntax);

// The type gettext reads the argument of a detected placeholder as, for a syntax it reads;
// for another, its conversion as written ("ld" of "%5ld", conversion_type).
GettextKind gettext_kind(const PlaceholderOccurrence& occurrence);

}  // namespace pavix::placeholder
