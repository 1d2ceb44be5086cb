// Failures of canonical text, projection, reform and resolution: each throws the engine's
// PlaceholderError with its message.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"

namespace pavix::placeholder {

[[noreturn]] void fail_duplicate_tag_map_key(std::string_view id);
[[noreturn]] void fail_duplicate_code_part_reference(std::string_view ref);
[[noreturn]] void fail_missing_tag_map_entry(std::string_view ref);
[[noreturn]] void fail_unreferenced_tag_map_entry(std::string_view id);
[[noreturn]] void fail_text_parts_mismatch();
[[noreturn]] void fail_invalid_projection_metadata(std::string_view id);
[[noreturn]] void fail_invalid_projected_token(std::string_view token);
[[noreturn]] void fail_projected_sequence_mismatch(std::uint64_t expected, std::uint64_t found);
[[noreturn]] void fail_missing_original_text(std::string_view id);
[[noreturn]] void fail_namespace_exhausted();

[[noreturn]] void fail_incompatible_signature(std::string_view candidate, std::string_view query);
[[noreturn]] void fail_unmapped_target_placeholder(std::string_view key, PlaceholderSyntax syntax);
[[noreturn]] void fail_incompatible_target_placeholder(std::string_view key,
                                                       PlaceholderSyntax syntax);
[[noreturn]] void fail_reform_output_too_large(std::uint64_t length, std::uint64_t limit);

[[noreturn]] void fail_unknown_projected_token(std::string_view token);
[[noreturn]] void fail_repeated_projected_token(std::string_view token);
// A token the translation left out, with the text it stands for where its code has one.
[[noreturn]] void fail_missing_projected_token(std::string_view token,
                                               std::optional<std::string_view> stands_for);
// A keyless placeholder moved out of its argument's place, in a syntax that cannot number it.
[[noreturn]] void fail_unnumbered_argument_moved(std::string_view token);
[[noreturn]] void fail_inline_token_order(std::string_view token);

}  // namespace pavix::placeholder
