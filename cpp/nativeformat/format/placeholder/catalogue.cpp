#include "format/placeholder/catalogue.hpp"

#include <array>
#include <string>

#include "format/placeholder/unicode_classes.hpp"

namespace pavix::nativeformat::placeholder {
namespace {

using F = PlaceholderFamily;

struct SyntaxEntry {
  std::string_view name;
  PlaceholderFamily family;
  // Unused slots stay empty; no real name is empty.
  std::array<std::string_view, 4> also_accepted;
  std::array<std::string_view, 2> gettext_words;
};

// One row per syntax, in identifier order.
constexpr std::array<SyntaxEntry, kSyntaxCount> kCatalogue{{
    {"c-printf", F::printf, {"c", "printf", "c-format"}, {"c"}},
    {"objective-c-printf", F::printf, {"objc", "objective-c", "objc-format"}, {"objc"}},
    {"cxx-printf", F::printf, {}, {}},
    {"cxx-std-format", F::brace, {"c++-brace", "c++-format", "cxx-format", "std-format"}, {"c++"}},
    {"python-percent", F::printf, {"python-format"}, {"python"}},
    {"python-brace", F::brace, {"python-brace-format"}, {"python-brace"}},
    {"java-message-format", F::message, {"java-format"}, {"java"}},
    {"java-formatter", F::printf, {"java-printf-format"}, {"java-printf"}},
    {"icu-message-format-1", F::message, {"icu", "icu-message-format"}, {}},
    {"unicode-message-format-2", F::message2, {"mf2", "message-format-2"}, {}},
    {"dotnet-composite", F::brace, {"dotnet", "csharp-format"}, {"csharp"}},
    {"javascript-printf", F::printf, {"javascript-format"}, {"javascript"}},
    {"ecmascript-template", F::ecmascript, {"javascript-template"}, {}},
    {"rust-format", F::brace, {}, {"rust"}},
    {"go-format", F::printf, {}, {"go"}},
    {"ruby-format", F::printf, {}, {"ruby"}},
    {"php-printf", F::printf, {"php-format"}, {"php"}},
    {"shell-printf", F::printf, {"sh-printf-format"}, {"sh-printf"}},
    {"awk-printf", F::printf, {"awk-format"}, {"awk"}},
    {"lua-printf", F::printf, {"lua-format"}, {"lua"}},
    {"object-pascal", F::object_pascal, {"object-pascal-format"}, {"object-pascal"}},
    {"modula2-printf", F::printf, {"modula2-format", "modula-2-format"}, {"modula2", "modula-2"}},
    {"d-format", F::printf, {}, {"d"}},
    {"ocaml-printf", F::printf, {"ocaml-format"}, {"ocaml"}},
    {"qt-arg", F::qt, {"qt-format"}, {"qt"}},
    {"qt-plural", F::qt, {"qt-plural-format"}, {"qt-plural"}},
    {"kde", F::qt, {"kde-format"}, {"kde"}},
    {"kde-kuit", F::qt, {"kuit", "kde-kuit-format"}, {"kuit", "kde-kuit"}},
    {"boost", F::boost, {"boost-format"}, {"boost"}},
    {"tcl-printf", F::printf, {"tcl-format"}, {"tcl"}},
    {"perl-printf", F::printf, {"perl-format"}, {"perl"}},
    {"perl-brace", F::brace, {"perl-brace-format"}, {"perl-brace"}},
    {"scheme", F::tilde, {"scheme-format"}, {"scheme"}},
    {"lisp", F::tilde, {"lisp-format"}, {"lisp"}},
    {"elisp", F::printf, {"elisp-format"}, {"elisp"}},
    {"librep", F::tilde, {"librep-format"}, {"librep"}},
    {"smalltalk", F::qt, {"smalltalk-format"}, {"smalltalk"}},
    {"fluent", F::fluent, {}, {}},
    {"mustache", F::mustache, {}, {}},
    {"handlebars", F::mustache, {}, {}},
    {"shell-parameter", F::shell, {"shell", "sh-format"}, {"sh"}},
    {"swift-interpolation", F::swift, {"swift"}, {}},
    {"gcc-internal", F::compiler, {"gcc-internal-format"}, {"gcc-internal"}},
    {"gfc-internal", F::compiler, {"gfc-internal-format"}, {"gfc-internal"}},
    {"ycp", F::qt, {"ycp-format"}, {"ycp"}},
}};

constexpr std::array<std::string_view, kFamilyCount> kFamilyNames{
    "printf", "brace",  "message",  "message2",   "qt",    "object-pascal", "boost",
    "tilde",  "fluent", "mustache", "ecmascript", "shell", "swift",         "compiler"};

constexpr std::array<std::string_view, kRoleCount> kRoleNames{"value", "width", "precision",
                                                              "selector", "markup"};

constexpr std::array<std::string_view, kValueTypeCount> kValueTypeNames{
    "any", "string", "integer", "number", "float", "character", "date", "time", "pointer", "count"};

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

PlaceholderFamily syntax_family(PlaceholderSyntax syntax) {
  return entry(syntax).family;
}

PlaceholderResult<PlaceholderSyntax> normalize_syntax_name(std::string_view name) {
  std::string folded(trim_white_space(name));
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  for (std::size_t i = 0; i < kSyntaxCount; ++i) {
    const SyntaxEntry& row = kCatalogue[i];
    bool matches = row.name == folded;
    for (std::string_view alias : row.also_accepted) {
      matches = matches || (!alias.empty() && alias == folded);
    }
    if (matches) return static_cast<PlaceholderSyntax>(i);
  }
  return unknown_syntax(name);
}

std::optional<PlaceholderSyntax> gettext_flag_syntax(std::string_view word) {
  constexpr std::string_view kSuffix = "-format";
  if (word.size() >= kSuffix.size() && word.ends_with(kSuffix)) {
    word.remove_suffix(kSuffix.size());
  }
  if (word.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kSyntaxCount; ++i) {
    for (std::string_view flag_word : kCatalogue[i].gettext_words) {
      if (flag_word == word) return static_cast<PlaceholderSyntax>(i);
    }
  }
  return std::nullopt;
}

}  // namespace pavix::nativeformat::placeholder
