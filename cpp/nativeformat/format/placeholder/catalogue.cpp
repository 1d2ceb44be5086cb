/*
 * Translates between the engine's enumerators and their written names, using constant tables whose
 * positions are the enumerators' numeric values. Going from enumerator to name is a plain index
 * into a table; going from name to syntax walks the rows from the top and casts the matching row's
 * index back to an enumerator. Both directions therefore depend on the rows keeping the order of
 * the enumerations in the header. A caller's unknown syntax name ends in an exception, while an
 * unknown gettext word just gives an empty result.
 */
#include "placeholder/catalogue.hpp"

#include <array>
#include <string>

#include "pavix/text/unicode_white_space.hpp"

namespace pavix::placeholder {
namespace {

struct SyntaxEntry {
  std::string_view name;
  // Unused slots stay empty; no real name is empty.
  std::array<std::string_view, 4> also_accepted;
  // Held without the "-format" ending, which gettext_flag_syntax cuts off before it compares. A
  // row with both slots empty, such as "fluent", can't be reached from a gettext flag.
  std::array<std::string_view, 2> gettext_words;
};

// One row per syntax, in identifier order.
constexpr std::array<SyntaxEntry, kSyntaxCount> kCatalogue{{
    {"c-printf", {"c", "printf", "c-format"}, {"c"}},
    {"objective-c-printf", {"objc", "objective-c", "objc-format"}, {"objc"}},
    {"cxx-printf", {}, {}},
    {"cxx-std-format", {"c++-brace", "c++-format", "cxx-format", "std-format"}, {"c++"}},
    {"python-percent", {"python-format"}, {"python"}},
    {"python-brace", {"python-brace-format"}, {"python-brace"}},
    {"java-message-format", {"java-format"}, {"java"}},
    {"java-formatter", {"java-printf-format"}, {"java-printf"}},
    {"icu-message-format-1", {"icu", "icu-message-format"}, {}},
    {"unicode-message-format-2", {"mf2", "message-format-2"}, {}},
    {"dotnet-composite", {"dotnet", "csharp-format"}, {"csharp"}},
    {"javascript-printf", {"javascript-format"}, {"javascript"}},
    {"ecmascript-template", {"javascript-template"}, {}},
    {"rust-format", {}, {"rust"}},
    {"go-format", {}, {"go"}},
    {"ruby-format", {}, {"ruby"}},
    {"php-printf", {"php-format"}, {"php"}},
    {"shell-printf", {"sh-printf-format"}, {"sh-printf"}},
    {"awk-printf", {"awk-format"}, {"awk"}},
    {"lua-printf", {"lua-format"}, {"lua"}},
    {"object-pascal", {"object-pascal-format"}, {"object-pascal"}},
    {"modula2-printf", {"modula2-format", "modula-2-format"}, {"modula2", "modula-2"}},
    {"d-format", {}, {"d"}},
    {"ocaml-printf", {"ocaml-format"}, {"ocaml"}},
    {"qt-arg", {"qt-format"}, {"qt"}},
    {"qt-plural", {"qt-plural-format"}, {"qt-plural"}},
    {"kde", {"kde-format"}, {"kde"}},
    {"kde-kuit", {"kuit", "kde-kuit-format"}, {"kuit", "kde-kuit"}},
    {"boost", {"boost-format"}, {"boost"}},
    {"tcl-printf", {"tcl-format"}, {"tcl"}},
    {"perl-printf", {"perl-format"}, {"perl"}},
    {"perl-brace", {"perl-brace-format"}, {"perl-brace"}},
    {"scheme", {"scheme-format"}, {"scheme"}},
    {"lisp", {"lisp-format"}, {"lisp"}},
    {"elisp", {"elisp-format"}, {"elisp"}},
    {"librep", {"librep-format"}, {"librep"}},
    {"smalltalk", {"smalltalk-format"}, {"smalltalk"}},
    {"fluent", {}, {}},
    {"mustache", {}, {}},
    {"handlebars", {}, {}},
    {"shell-parameter", {"shell", "sh-format"}, {"sh"}},
    {"swift-interpolation", {"swift"}, {}},
    {"gcc-internal", {"gcc-internal-format"}, {"gcc-internal"}},
    {"gfc-internal", {"gfc-internal-format"}, {"gfc-internal"}},
    {"ycp", {"ycp-format"}, {"ycp"}},
}};

// Indexed by the enumerator's value, so a new family needs its name at the same position here. A
// name left out at the end would still compile and read as an empty string.
constexpr std::array<std::string_view, kFamilyCount> kFamilyNames{
    "printf", "brace",  "message",  "message2",   "qt",    "object-pascal", "boost",
    "tilde",  "fluent", "mustache", "ecmascript", "shell", "swift",         "compiler"};

constexpr std::array<std::string_view, kRoleCount> kRoleNames{"value", "width", "precision",
                                                              "selector", "markup"};

constexpr std::array<std::string_view, kValueTypeCount> kValueTypeNames{
    "any", "string", "integer", "number", "float", "character", "date", "time", "pointer", "count"};

// The index isn't checked, so the value must be one of the declared enumerators.
const SyntaxEntry& entry(PlaceholderSyntax syntax) {
  return kCatalogue[static_cast<std::size_t>(syntax)];
}

}  // namespace

std::string_view syntax_name(PlaceholderSyntax syntax) {
  return entry(syntax).name;
}

std::string_view family_name(PlaceholderFamily family) {
  return kFamilyNames[static_cast<std::size_t>(family)];
}

std::string_view role_name(PlaceholderRole role) {
  return kRoleNames[static_cast<std::size_t>(role)];
}

std::string_view value_type_name(PlaceholderValueType value_type) {
  return kValueTypeNames[static_cast<std::size_t>(value_type)];
}

PlaceholderSyntax normalize_syntax_name(std::string_view name) {
  // Folding works on a copy, because the error below has to quote the name as the caller wrote it.
  // " C_Printf " becomes "c-printf" and matches row 0.
  std::string folded(text::trim_unicode_white_space(name));
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  for (std::size_t i = 0; i < kSyntaxCount; ++i) {
    const SyntaxEntry& row = kCatalogue[i];
    bool matches = row.name == folded;
    for (std::string_view alias : row.also_accepted) {
      // Without the test for empty, a name of nothing but white space would fold to "" and equal
      // the unused fourth slot of row 0, giving c_printf instead of an error.
      matches = matches || (!alias.empty() && alias == folded);
    }
    if (matches) return static_cast<PlaceholderSyntax>(i);
  }
  throw unknown_syntax(name);
}

std::optional<PlaceholderSyntax> gettext_flag_syntax(std::string_view word) {
  constexpr std::string_view kSuffix = "-format";
  // The suffix is optional: "c-format" and "c" both end up as "c". Only one ending is cut and
  // whole words are compared, so "python-brace-format" becomes "python-brace" and isn't taken for
  // "python".
  if (word.size() >= kSuffix.size() && word.ends_with(kSuffix)) {
    word.remove_suffix(kSuffix.size());
  }
  // An empty word, or "-format" alone, must stop here: it would equal the empty second slot of the
  // first row.
  if (word.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kSyntaxCount; ++i) {
    for (std::string_view flag_word : kCatalogue[i].gettext_words) {
      if (flag_word == word) return static_cast<PlaceholderSyntax>(i);
    }
  }
  return std::nullopt;
}

}  // namespace pavix::placeholder
