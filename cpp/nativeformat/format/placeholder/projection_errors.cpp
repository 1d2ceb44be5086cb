/*
 * Throws the PlaceholderError for failures in tag maps, projected tokens and reform. A caller
 * picks a function, which pairs an error kind with a message code and passes on the values
 * involved: caller text goes through quote_display, numbers go in as they are. All of them end in
 * one helper that throws, so control does not come back and no state is kept.
 */
#include "placeholder/projection_errors.hpp"

#include <string>

#include "pavix/common/error_table.hpp"

namespace pavix::placeholder {
namespace {

using Kind = PlaceholderErrorKind;

// Being noreturn itself, it lets the functions below keep their own noreturn promise without a
// return. The arguments reach table_error in the order written at the call.
template <class... Arguments>
[[noreturn]] void fail(Kind kind, ErrorCode code, const Arguments&... arguments) {
  throw table_error<PlaceholderError>(kind, code, arguments...);
}

}  // namespace

void fail_duplicate_tag_map_key(std::string_view id) {
  fail(Kind::duplicate_tag_map_key, ErrorCode::tag_map_key_duplicate, quote_display(id));
}

void fail_duplicate_code_part_reference(std::string_view ref) {
  fail(Kind::duplicate_code_part_reference, ErrorCode::code_part_reference_duplicate,
       quote_display(ref));
}

void fail_missing_tag_map_entry(std::string_view ref) {
  fail(Kind::missing_tag_map_entry, ErrorCode::code_part_without_entry, quote_display(ref));
}

void fail_unreferenced_tag_map_entry(std::string_view id) {
  fail(Kind::unreferenced_tag_map_entry, ErrorCode::tag_map_entry_unreferenced, quote_display(id));
}

void fail_text_parts_mismatch() {
  fail(Kind::text_parts_mismatch, ErrorCode::text_parts_mismatch);
}

// read_metadata comes here for a repeated token, kind or sequence, for an unreadable kind or
// sequence, and when one of the three is absent; only the id is reported, not which case it was.
void fail_invalid_projection_metadata(std::string_view id) {
  fail(Kind::invalid_projection_metadata, ErrorCode::projection_metadata_present,
       quote_display(id));
}

void fail_invalid_projected_token(std::string_view token) {
  fail(Kind::invalid_projected_token, ErrorCode::projected_token_invalid, quote_display(token));
}

void fail_projected_sequence_mismatch(std::uint64_t expected, std::uint64_t found) {
  fail(Kind::projected_sequence_mismatch, ErrorCode::projected_sequence_mismatch, expected, found);
}

void fail_missing_original_text(std::string_view id) {
  fail(Kind::missing_original_text, ErrorCode::runtime_placeholder_without_text, quote_display(id));
}

void fail_namespace_exhausted() {
  fail(Kind::namespace_exhausted, ErrorCode::token_namespace_exhausted);
}

void fail_incompatible_signature(std::string_view candidate, std::string_view query) {
  fail(Kind::incompatible_signature, ErrorCode::placeholder_signature_incompatible,
       quote_display(candidate), quote_display(query));
}

void fail_unmapped_target_placeholder(std::string_view key, PlaceholderSyntax syntax) {
  fail(Kind::unmapped_target_placeholder, ErrorCode::target_placeholder_unmapped,
       quote_display(key), syntax_name(syntax));
}

void fail_incompatible_target_placeholder(std::string_view key, PlaceholderSyntax syntax) {
  fail(Kind::incompatible_target_placeholder, ErrorCode::target_placeholder_incompatible,
       quote_display(key), syntax_name(syntax));
}

void fail_reform_output_too_large(std::uint64_t length, std::uint64_t limit) {
  // The limit is handed over before the length, the reverse of the parameters; both are
  // std::uint64_t, so a swap would compile unnoticed.
  fail(Kind::reform_output_too_large, ErrorCode::reform_output_too_large, limit, length);
}

void fail_unknown_projected_token(std::string_view token) {
  fail(Kind::unknown_projected_token, ErrorCode::projected_token_unknown, quote_display(token));
}

void fail_repeated_projected_token(std::string_view token) {
  fail(Kind::repeated_projected_token, ErrorCode::projected_token_repeated, quote_display(token));
}

void fail_missing_projected_token(std::string_view token,
                                  std::optional<std::string_view> stands_for) {
  // No else is needed because fail does not return: the dereference of stands_for below is reached
  // only when it holds a value.
  if (!stands_for)
    fail(Kind::missing_projected_token, ErrorCode::projected_token_missing, quote_display(token));
  // The kind stays the same and only the message code differs, so code that tests the kind sees
  // one failure either way.
  fail(Kind::missing_projected_token, ErrorCode::projected_token_missing_standing_for,
       quote_display(token), quote_display(*stands_for));
}

void fail_unnumbered_argument_moved(std::string_view token) {
  fail(Kind::unnumbered_argument_moved, ErrorCode::unnumbered_argument_moved, quote_display(token));
}

void fail_inline_token_order(std::string_view token) {
  fail(Kind::inline_token_order, ErrorCode::inline_token_order, quote_display(token));
}

}  // namespace pavix::placeholder
