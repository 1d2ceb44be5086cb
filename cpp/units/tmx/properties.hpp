// What a TMX translation unit says about itself besides its text: the metadata attributes
// of the `tu`, its `note` children and its `prop` children, read into plain values. Dates
// stay the text written in the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/fragment_tree.hpp"

namespace pavix::tmx {

// An ordered text map: a key set again keeps its first place.
using OrderedTexts = std::vector<std::pair<std::string, std::string>>;
void set_text(OrderedTexts& map, std::string_view key, std::string value);
const std::string* find_text(const OrderedTexts& map, std::string_view key);

struct MetaValues {
  std::optional<std::string> usage_count;  // ASCII decimal digits of a count in any script
  std::optional<std::string> last_used;
  std::optional<std::string> created;
  std::optional<std::string> updated;
  OrderedTexts extensions;  // change_id, usage_count_raw
};

struct CommentValues {
  std::string context;
  std::optional<std::string> timestamp;
  std::optional<std::string> context_key;
  bool has_origin = false;  // carries the unit's shared origin
  OrderedTexts extensions;
};

struct OriginValues {
  std::optional<std::string> system;
  std::optional<std::string> project;
  std::optional<std::string> creator_id;
};

struct ContextValues {
  std::optional<std::string> unit_id;
  std::optional<std::string> source;
  std::optional<std::string> target;
};

struct ParsedProperties {
  bool empty = true;  // nothing was found: an empty Meta, no comments, no contexts
  MetaValues meta;
  std::vector<CommentValues> comments;
  OriginValues origin;
  std::optional<ContextValues> previous;
  std::optional<ContextValues> next;
  int status_code = 0;      // 0 none, 1 approved ... 6 rejected (the status classifier's codes)
  OrderedTexts extensions;  // "domain" and "property." keys
};

// Whether a lower-cased property type names a status: "status", "x-status", or "x-...-status".
bool is_status_type(std::string_view type);

// "Client Name" -> "client_name": lower case, spaces and "-" become "_".
std::string normalize_key(std::string_view value);

// The status code of the last recognised word (1 to 6), 0 when none is.
int status_from_words(const std::vector<std::string>& words);

// One pass over the attributes and children of `element`. `shortcut` returns the empty
// record at once for an element without metadata, notes or properties (what the unit
// reader wants); without it every value is built (the single-purpose readers).
ParsedProperties parse_properties(const xml::FragmentTree& tree,
                                  xml::FragmentTree::NodeIndex element, bool shortcut);

// `change_id` and `usage_count_raw` from `changeid` and `usagecount`, each when not empty.
OrderedTexts meta_extensions(std::optional<std::string_view> change_id,
                             std::optional<std::string_view> usage_count);

// The ASCII digits of a count written only with decimal digits (any script); nothing else.
std::optional<std::string> decimal_count(std::string_view text);

}  // namespace pavix::tmx
