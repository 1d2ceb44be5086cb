// The option bundle every placeholder function takes (syntaxes, gettext_flags, auto_detect
// and the four limits): declared, read and checked in this one place.
#pragma once

#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "placeholder/options.hpp"

namespace pavix::nativeformat {

// The option arguments as the caller passed them (borrowed for the call).
struct OptionArguments {
  nanobind::handle syntaxes;
  nanobind::handle gettext_flags;
  nanobind::handle auto_detect;
  // max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting.
  std::array<nanobind::handle, 4> limits;
};

// The option arguments as native values, checked for type and sign only.
struct ConvertedOptions {
  std::vector<std::string> syntaxes;
  std::vector<std::string> gettext_flags;
  bool auto_detect = true;
  std::array<std::optional<std::uint64_t>, 4> limits;
};

// A flag argument: exactly True or False (an int is refused), else the TypeError
// "<expected> object expected; got <type>".
bool read_flag(nanobind::handle value, const char* expected);

// Type errors in the package's format ("bool object expected; got int"), OverflowError for a
// limit that is negative or past the unsigned 64-bit range.
ConvertedOptions convert_options(const OptionArguments& arguments);

// What the options mean: an unknown syntax name is the engine's ValueError, a limit of 0 the
// ValueError "<name> must be greater than zero".
placeholder::PlaceholderOptions build_options(const ConvertedOptions& converted);

// convert_options then build_options; most calls pass no option at all and skip both.
placeholder::PlaceholderOptions read_options(const OptionArguments& arguments);

// Where the keyword-only arguments begin in a function's signature.
enum class KeywordsFrom {
  nowhere,      // every argument positional-or-keyword
  auto_detect,  // the text functions of the package: syntaxes and flags may be positional
  options,      // the unit functions of the package: only their own arguments are positional
};

namespace detail {
template <std::size_t>
using Handle = nanobind::handle;

template <KeywordsFrom From, class Leading>
auto option_signature(Leading leading) {
  namespace nb = nanobind;
  auto head = std::make_tuple(nb::arg("syntaxes").none() = nb::none(),
                              nb::arg("gettext_flags").none() = nb::none());
  auto tail = std::make_tuple(nb::arg("auto_detect").none() = true,
                              nb::arg("max_input_bytes").none() = nb::none(),
                              nb::arg("max_occurrences").none() = nb::none(),
                              nb::arg("max_placeholder_bytes").none() = nb::none(),
                              nb::arg("max_nesting").none() = nb::none());
  if constexpr (From == KeywordsFrom::nowhere) {
    return std::tuple_cat(leading, head, tail);
  } else if constexpr (From == KeywordsFrom::auto_detect) {
    return std::tuple_cat(leading, head, std::make_tuple(nb::kw_only()), tail);
  } else {
    return std::tuple_cat(leading, head, tail);
  }
}
}  // namespace detail

// Registers `body(std::array<handle, N> own_arguments, const OptionArguments&)` as `name` in
// `scope`, taking the function's own arguments (`own`, a tuple of N nanobind::arg, with
// nanobind::kw_only() among them where KeywordsFrom::options asks for it) followed by the
// option bundle.
template <KeywordsFrom From, std::size_t N, class Body, class... Own>
void def_with_options(nanobind::module_& scope, const char* name, const char* doc, Body body,
                      std::tuple<Own...> own) {
  auto entry = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return [body](detail::Handle<I>... leading, nanobind::handle syntaxes,
                  nanobind::handle gettext_flags, nanobind::handle auto_detect,
                  nanobind::handle max_input_bytes, nanobind::handle max_occurrences,
                  nanobind::handle max_placeholder_bytes, nanobind::handle max_nesting) {
      return body(
          std::array<nanobind::handle, N>{leading...},
          OptionArguments{syntaxes,
                          gettext_flags,
                          auto_detect,
                          {max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting}});
    };
  }
  (std::make_index_sequence<N>{});
  std::apply([&](auto&&... arguments) { scope.def(name, entry, arguments..., doc); },
             detail::option_signature<From>(std::move(own)));
}

}  // namespace pavix::nativeformat
