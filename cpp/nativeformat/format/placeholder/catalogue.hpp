// The vocabulary every part of the placeholder engine indexes by: the 45 format-string
// syntaxes, their families, the roles and the value types. Enumerator order is fixed: it is
// the order the interpreter-side enumerations list, and every per-syntax table follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "placeholder/error.hpp"

namespace pavix::placeholder {

enum class PlaceholderSyntax : std::uint8_t {
  c_printf,
  objective_c_printf,
  cxx_printf,
  cxx_std_format,
  python_percent,
  python_brace,
  java_message_format,
  java_formatter,
  icu_message_format_1,
  unicode_message_format_2,
  dotnet_composite,
  javascript_printf,
  ecmascript_template,
  rust_format,
  go_format,
  ruby_format,
  php_printf,
  shell_printf,
  awk_printf,
  lua_printf,
  object_pascal,
  modula2_printf,
  d_format,
  ocaml_printf,
  qt_arg,
  qt_plural,
  kde,
  kde_kuit,
  boost,
  tcl_printf,
  perl_printf,
  perl_brace,
  scheme,
  lisp,
  elisp,
  librep,
  smalltalk,
  fluent,
  mustache,
  handlebars,
  shell_parameter,
  swift_interpolation,
  gcc_internal,
  gfc_internal,
  ycp,
};
inline constexpr std::size_t kSyntaxCount = 45;

// Syntaxes of one family are recognised alike, share one counter for keyless placeholders
// and canonicalise alike.
enum class PlaceholderFamily : std::uint8_t {
  printf,
  brace,
  message,
  message2,
  qt,
  object_pascal,
  boost,
  tilde,
  fluent,
  mustache,
  ecmascript,
  shell,
  swift,
  compiler,
};
inline constexpr std::size_t kFamilyCount = 14;

enum class PlaceholderRole : std::uint8_t { value, width, precision, selector, markup };
inline constexpr std::size_t kRoleCount = 5;

enum class PlaceholderValueType : std::uint8_t {
  any,
  string,
  integer,
  number,
  float_,
  character,
  date,
  time,
  pointer,
  count,
};
inline constexpr std::size_t kValueTypeCount = 10;

// Canonical names ("c-printf", "brace", "selector", "float"), as the engine writes them.
std::string_view syntax_name(PlaceholderSyntax syntax);
std::string_view family_name(PlaceholderFamily family);
std::string_view role_name(PlaceholderRole role);
std::string_view value_type_name(PlaceholderValueType value_type);

namespace detail {
using F = PlaceholderFamily;
// The family of each syntax, in identifier order; inline because the scan asks per trial.
inline constexpr std::array<PlaceholderFamily, kSyntaxCount> kSyntaxFamilies{
    F::printf,         // c_printf
    F::printf,         // objective_c_printf
    F::printf,         // cxx_printf
    F::brace,          // cxx_std_format
    F::printf,         // python_percent
    F::brace,          // python_brace
    F::message,        // java_message_format
    F::printf,         // java_formatter
    F::message,        // icu_message_format_1
    F::message2,       // unicode_message_format_2
    F::brace,          // dotnet_composite
    F::printf,         // javascript_printf
    F::ecmascript,     // ecmascript_template
    F::brace,          // rust_format
    F::printf,         // go_format
    F::printf,         // ruby_format
    F::printf,         // php_printf
    F::printf,         // shell_printf
    F::printf,         // awk_printf
    F::printf,         // lua_printf
    F::object_pascal,  // object_pascal
    F::printf,         // modula2_printf
    F::printf,         // d_format
    F::printf,         // ocaml_printf
    F::qt,             // qt_arg
    F::qt,             // qt_plural
    F::qt,             // kde
    F::qt,             // kde_kuit
    F::boost,          // boost
    F::printf,         // tcl_printf
    F::printf,         // perl_printf
    F::brace,          // perl_brace
    F::tilde,          // scheme
    F::tilde,          // lisp
    F::printf,         // elisp
    F::printf,         // librep: "%d", "%s", "%2$s", as gettext reads it
    F::qt,             // smalltalk
    F::fluent,         // fluent
    F::mustache,       // mustache
    F::mustache,       // handlebars
    F::shell,          // shell_parameter
    F::swift,          // swift_interpolation
    F::compiler,       // gcc_internal
    F::compiler,       // gfc_internal
    F::qt,             // ycp
};
}  // namespace detail

inline PlaceholderFamily syntax_family(PlaceholderSyntax syntax) {
  return detail::kSyntaxFamilies[static_cast<std::size_t>(syntax)];
}

// A caller's syntax name: trimmed of Unicode white space, ASCII letters lower-cased, "_" read
// as "-", then matched against canonical and also-accepted names. Throws UnknownSyntax
// carrying the name exactly as given.
PlaceholderSyntax normalize_syntax_name(std::string_view name);

// A gettext format-flag word (already lower-cased and stripped of "no-", "possible-" or
// "pass-"), with or without a trailing "-format". Words that name no syntax give nothing.
std::optional<PlaceholderSyntax> gettext_flag_syntax(std::string_view word);

}  // namespace pavix::placeholder
