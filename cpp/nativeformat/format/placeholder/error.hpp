// The single failure of the placeholder engine: a value error of the common error model,
// thrown by the engine's operations and rendered by the extension's one translation layer.
// The first error ends the operation; no operation hands back a partial result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/errors.hpp"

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
  unnumbered_argument_moved,
};

// The message is rendered when the error is made, so the variant's carried values live in it.
struct PlaceholderError : ValueError {
  PlaceholderError(PlaceholderErrorKind error_kind, const std::string& message)
      : ValueError(message), kind(error_kind) {}
  // The same with a message of the table (error_message(entry, ...)).
  PlaceholderError(PlaceholderErrorKind error_kind, ErrorCode entry,
                   std::vector<MessagePart> message_parts)
      : ValueError(entry, std::move(message_parts)), kind(error_kind) {}
  PlaceholderErrorKind kind;
};

// A name between double quotes with backslash escapes: \" and \\, \0 \t \r \n, and \u{hex}
// for other non-printable characters and malformed bytes; combining marks stand as they are.
// Used wherever an engine message quotes a name.
std::string quote_display(std::string_view text);

PlaceholderError input_too_large(std::uint64_t length, std::uint64_t max_input_bytes);
PlaceholderError occurrence_limit_exceeded(std::uint64_t max_occurrences);
PlaceholderError placeholder_too_large(std::uint64_t offset, std::uint64_t max_placeholder_bytes);
PlaceholderError nesting_too_deep(std::uint64_t offset, std::uint64_t max_nesting);
PlaceholderError unknown_syntax(std::string_view name);

}  // namespace pavix::placeholder
