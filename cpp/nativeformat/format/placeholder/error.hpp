// The single failure value of the placeholder engine. Engine operations return it instead of
// throwing, and the first error ends the operation; the extension raises its message as a
// value error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace pavix::placeholder {

enum class PlaceholderErrorKind : std::uint8_t {
  // Detection and options.
  input_too_large,
  occurrence_limit_exceeded,
  placeholder_too_large,
  nesting_too_deep,
  unknown_syntax,
  // Canonical text, projection, reform and resolution.
  reform_output_too_large,
  namespace_exhausted,
  text_parts_mismatch,
  projected_sequence_mismatch,
  missing_tag_map_entry,
  missing_original_text,
  invalid_projection_metadata,
  invalid_projected_token,
  unreferenced_tag_map_entry,
  unmapped_target_placeholder,
  unknown_projected_token,
  repeated_projected_token,
  missing_projected_token,
  inline_token_order,
  incompatible_target_placeholder,
  incompatible_signature,
  duplicate_tag_map_key,
  duplicate_code_part_reference,
};

// The message is rendered when the error is made, so the variant's carried values live in it.
struct PlaceholderError {
  PlaceholderErrorKind kind;
  std::string message;

  friend bool operator==(const PlaceholderError&, const PlaceholderError&) = default;
};

inline const std::string& format_placeholder_error(const PlaceholderError& error) {
  return error.message;
}

// A name between double quotes with backslash escapes: \" and \\, \0 \t \r \n, and \u{hex}
// for other non-printable characters. Used wherever an engine message quotes a name.
std::string quote_display(std::string_view text);

PlaceholderError input_too_large(std::uint64_t length, std::uint64_t max_input_bytes);
PlaceholderError occurrence_limit_exceeded(std::uint64_t max_occurrences);
PlaceholderError placeholder_too_large(std::uint64_t offset, std::uint64_t max_placeholder_bytes);
PlaceholderError nesting_too_deep(std::uint64_t offset, std::uint64_t max_nesting);
PlaceholderError unknown_syntax(std::string_view name);

// Either a value or the engine's error.
template <class T>
class PlaceholderResult {
 public:
  PlaceholderResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  PlaceholderResult(PlaceholderError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const PlaceholderError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, PlaceholderError> state_;
};

}  // namespace pavix::placeholder
