// Recognisers: given a start position and one syntax, each answers no placeholder or a
// placeholder (end, key, role, value type); a limit error ends the detection by throwing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "pavix/text/ascii.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/scan_context.hpp"

namespace pavix::placeholder {

// The scanners decide ASCII inline and measure keys as byte ranges of the text.
using text::ByteRange;
using text::is_ascii_digit;
using text::is_ascii_letter;
using text::is_hex_digit;

struct Recognition {
  std::size_t end = 0;
  // Where the key is written; nothing for a placeholder that gets an automatic key.
  std::optional<ByteRange> key{};
  PlaceholderRole role = PlaceholderRole::value;
  PlaceholderValueType value_type = PlaceholderValueType::any;
};

// A recogniser's answer.
struct Recognised {
  enum class Status : std::uint8_t { none, match };
  Status status = Status::none;
  Recognition recognition{};
};

inline Recognised no_placeholder() {
  return {};
}
inline Recognised placeholder(Recognition recognition) {
  return {Recognised::Status::match, recognition};
}

// The recogniser of a syntax's family; the scan looks it up once per call, not per trial.
using Recogniser = Recognised (*)(ScanContext& context, std::size_t at, PlaceholderSyntax syntax);
Recogniser recogniser_for(PlaceholderSyntax syntax);

// At "%".
Recognised recognise_printf(ScanContext& context, std::size_t at, PlaceholderSyntax syntax);
Recognised recognise_object_pascal(ScanContext& context, std::size_t at);
Recognised recognise_compiler(ScanContext& context, std::size_t at, PlaceholderSyntax syntax);
Recognised recognise_boost(ScanContext& context, std::size_t at);
Recognised recognise_qt(ScanContext& context, std::size_t at, PlaceholderSyntax syntax);

// At "{".
Recognised recognise_brace_field(ScanContext& context, std::size_t at, PlaceholderSyntax syntax);
Recognised recognise_message_argument(ScanContext& context, std::size_t at);
Recognised recognise_message2_expression(ScanContext& context, std::size_t at);
Recognised recognise_fluent_placeable(ScanContext& context, std::size_t at);
Recognised recognise_mustache(ScanContext& context, std::size_t at);

// At "$", "\" and "~".
Recognised recognise_template_expression(ScanContext& context, std::size_t at,
                                         PlaceholderSyntax syntax);
Recognised recognise_swift_interpolation(ScanContext& context, std::size_t at);
Recognised recognise_directive(ScanContext& context, std::size_t at);

// Value type of a printf-style conversion character.
PlaceholderValueType conversion_value_type(char conversion);

}  // namespace pavix::placeholder
