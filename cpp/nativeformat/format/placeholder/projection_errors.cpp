#include "placeholder/projection_errors.hpp"

#include <string>

namespace pavix::placeholder {
namespace {

using Kind = PlaceholderErrorKind;

[[noreturn]] void fail(Kind kind, const std::string& message) {
  throw PlaceholderError(kind, message);
}

}  // namespace

void fail_duplicate_tag_map_key(std::string_view id) {
  fail(Kind::duplicate_tag_map_key, "duplicate tag-map key " + quote_display(id));
}

void fail_duplicate_code_part_reference(std::string_view ref) {
  fail(Kind::duplicate_code_part_reference, "duplicate code-part reference " + quote_display(ref));
}

void fail_missing_tag_map_entry(std::string_view ref) {
  fail(Kind::missing_tag_map_entry,
       "code-part reference " + quote_display(ref) + " has no tag-map entry");
}

void fail_unreferenced_tag_map_entry(std::string_view id) {
  fail(Kind::unreferenced_tag_map_entry,
       "tag-map entry " + quote_display(id) + " has no code-part reference");
}

void fail_text_parts_mismatch() {
  fail(Kind::text_parts_mismatch, "text parts do not reproduce the associated plain text");
}

void fail_invalid_projection_metadata(std::string_view id) {
  fail(Kind::invalid_projection_metadata,
       "tag-map entry " + quote_display(id) +
           " already contains Pavix placeholder projection metadata");
}

void fail_invalid_projected_token(std::string_view token) {
  fail(Kind::invalid_projected_token,
       "invalid projected placeholder token " + quote_display(token));
}

void fail_projected_sequence_mismatch(std::uint64_t expected, std::uint64_t found) {
  fail(Kind::projected_sequence_mismatch, "projected placeholder sequence expected " +
                                              std::to_string(expected) + ", got " +
                                              std::to_string(found));
}

void fail_missing_original_text(std::string_view id) {
  fail(Kind::missing_original_text,
       "runtime placeholder " + quote_display(id) + " has no exact original text");
}

void fail_namespace_exhausted() {
  fail(Kind::namespace_exhausted,
       "could not allocate a collision-free placeholder token namespace");
}

void fail_incompatible_signature(std::string_view candidate, std::string_view query) {
  fail(Kind::incompatible_signature, "candidate placeholder signature " + quote_display(candidate) +
                                         " is incompatible with query signature " +
                                         quote_display(query));
}

void fail_unmapped_target_placeholder(std::string_view key, PlaceholderSyntax syntax) {
  fail(Kind::unmapped_target_placeholder, "target placeholder " + quote_display(key) + " (" +
                                              std::string(syntax_name(syntax)) +
                                              ") does not map to the candidate source");
}

void fail_incompatible_target_placeholder(std::string_view key, PlaceholderSyntax syntax) {
  fail(Kind::incompatible_target_placeholder, "target placeholder " + quote_display(key) + " (" +
                                                  std::string(syntax_name(syntax)) +
                                                  ") has an incompatible role or value type");
}

void fail_reform_output_too_large(std::uint64_t length, std::uint64_t limit) {
  fail(Kind::reform_output_too_large, "reformed placeholder output exceeds the " +
                                          std::to_string(limit) + "-byte limit at " +
                                          std::to_string(length) + " bytes");
}

void fail_unknown_projected_token(std::string_view token) {
  fail(Kind::unknown_projected_token,
       "translated target contains unknown projected placeholder token " + quote_display(token));
}

void fail_repeated_projected_token(std::string_view token) {
  fail(Kind::repeated_projected_token,
       "translated target repeats projected placeholder token " + quote_display(token));
}

void fail_missing_projected_token(std::string_view token) {
  fail(Kind::missing_projected_token,
       "translated target is missing projected placeholder token " + quote_display(token));
}

void fail_unnumbered_argument_moved(std::string_view token) {
  fail(Kind::unnumbered_argument_moved,
       "translated target moves projected placeholder token " + quote_display(token) +
           ", whose placeholder takes its argument from its place and cannot name it");
}

void fail_inline_token_order(std::string_view token) {
  fail(Kind::inline_token_order, "translated target places projected inline token " +
                                     quote_display(token) + " in an invalid order");
}

}  // namespace pavix::placeholder
