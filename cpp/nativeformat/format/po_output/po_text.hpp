// Text operations of the PO export and of the PO-derived TMX and XLIFF output: escaping PO
// strings, splitting the texts that units keep in one piece (flags, references, lines,
// header fields), and the small list and map updates the builders share. Nothing here
// fails; texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "po/literal.hpp"
#include "po_output/entry.hpp"

namespace pavix::po_output {

using TextMap = std::unordered_map<std::string, std::string>;

// PO strings are escaped by the one PO literal codec, which the reader decodes with.
using po::append_escaped_po_string;
using po::escape_po_string;

// Each reference as "path:line", or "path" when the line text is empty, joined by one blank.
std::string join_string_list(const std::vector<PoReference>& references);

// A unit's stored flag text as flags: pieces between commas and line breaks (LF, CR), each
// trimmed of White_Space; empty pieces dropped, and "fuzzy" too unless `kept` (a unit's status
// carries it). No flag can then hold a line break, which would start a new line of the
// catalogue.
enum class FuzzyFlag : bool { dropped, kept };
std::vector<std::string> split_po_flags(std::string_view text,
                                        FuzzyFlag fuzzy = FuzzyFlag::dropped);

// Tokens between runs of White_Space; the last ":" of a token followed only by ASCII digits
// (one or more) gives (text before it, digits), any other token (token, "").
std::vector<PoReference> parse_po_references(std::string_view text);

// Lines cut at line feeds, a carriage return before a line feed dropped, no empty line after
// a final line feed, none for the empty text.
std::vector<std::string> split_text_lines(std::string_view text);

// Every line holding ":" as (text before the first ":", rest), both trimmed of White_Space.
std::vector<TextPair> split_header_fields(std::string_view text);

// The value of `first`, else of `second`, else none.
const std::string* map_get_either(const TextMap& map, const std::string& first,
                                  const std::string& second);

// The value of `first` or `second` split at every line feed, empty pieces kept; empty when
// neither key is present.
std::vector<std::string> header_value_lines(const TextMap& map, const std::string& first,
                                            const std::string& second);

// Replaces the value of the first pair with `key`, else appends the pair.
void pairs_set(std::vector<TextPair>& pairs, std::string_view key, std::string_view value);

// Appends `text` unless the list holds it already.
void push_unique_string(std::vector<std::string>& list, std::string_view text);

// Trimmed of White_Space, ASCII letters lower-cased, spaces and hyphens made "_".
std::string normalize_prop_key(std::string_view text);

// N of an id ending in "[N]" (last "[" neither first nor last character, optional "+", one
// or more ASCII digits, unsigned 32-bit); none otherwise ("a[]", "a[+]", "a[-1]", "[3]",
// "a[3]b").
std::optional<std::uint32_t> parse_index_suffix(std::string_view id);

// An unsigned 32-bit decimal with an optional leading "+"; none for anything else.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace pavix::po_output
