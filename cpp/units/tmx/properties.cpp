/*
 * Turns the attributes, notes and props of one element into a ParsedProperties record in a single
 * pass over the children. Props are routed by lower-cased type: some fill local variables that are
 * resolved after the loop, and those no branch recognises become "property." extensions. Comments
 * are completed last, because the project, system and context key that apply to them can come from
 * props later in the document. The small text-map, status and count helpers are also used by the
 * header and unit readers.
 */
#include "tmx/properties.hpp"

#include <algorithm>
#include <unordered_map>

#include "accelerators/status_classifier.hpp"
#include "pavix/text/decimal_digit.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/unicode_case.hpp"
#include "pavix/text/utf8.hpp"
#include "xliff/states.hpp"

namespace pavix::tmx {
namespace {

using xml::FragmentTree;
using Node = FragmentTree::NodeIndex;

// Treats empty text as no value, whereas present() below keeps an attribute that is there but
// empty. Which of the two is used decides whether a field can hold an empty string.
std::optional<std::string> non_empty(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> present(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::string trimmed(std::string_view text) {
  return std::string(text::strip_interpreter_space(text));
}

enum class Adjacent {
  kNone,
  kPreviousId,
  kPreviousSource,
  kPreviousTarget,
  kNextId,
  kNextSource,
  kNextTarget
};

Adjacent adjacent_kind(std::string_view type) {
  if (type == "x-previous-id") return Adjacent::kPreviousId;
  if (type == "x-previous-source" || type == "x-previous-source-text")
    return Adjacent::kPreviousSource;
  if (type == "x-previous-target" || type == "x-previous-target-text")
    return Adjacent::kPreviousTarget;
  if (type == "x-next-id") return Adjacent::kNextId;
  if (type == "x-next-source" || type == "x-next-source-text") return Adjacent::kNextSource;
  if (type == "x-next-target" || type == "x-next-target-text") return Adjacent::kNextTarget;
  return Adjacent::kNone;
}

bool is_note_type(std::string_view type) {
  return type == "note" || type == "x-note" || type == "comment" || type == "x-comment";
}

}  // namespace

// Searches linearly, which suits short maps. Where a unit can hold very many keys,
// parse_properties uses an index instead.
void set_text(OrderedTexts& map, std::string_view key, std::string value) {
  for (auto& entry : map) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  map.emplace_back(std::string(key), std::move(value));
}

const std::string* find_text(const OrderedTexts& map, std::string_view key) {
  for (const auto& entry : map) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

bool is_status_type(std::string_view type) {
  if (type == "status" || type == "x-status") return true;
  return type.size() >= 2 && type.substr(0, 2) == "x-" && type.ends_with("-status");
}

std::string normalize_key(std::string_view value) {
  std::string out = text::lower_text(value);
  std::replace(out.begin(), out.end(), ' ', '_');
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

// Scans from the end, so the last word with a code from 1 to 6 wins and later words with other
// codes are passed over.
int status_from_words(const std::vector<std::string>& words) {
  for (auto word = words.rbegin(); word != words.rend(); ++word) {
    const int code = accelerators::status_code(*word);
    if (code >= 1 && code <= 6) return code;
  }
  return 0;
}

// One character that is not a decimal digit, such as a sign, a space or an invalid byte, rejects
// the whole text. The result stays text, so leading zeros survive and a long count cannot
// overflow: Arabic-Indic three and four give "34".
std::optional<std::string> decimal_count(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string digits;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto decoded = text::decode_utf8(text, i);
    const int value = decoded.valid ? text::decimal_digit_value(decoded.code_point) : -1;
    if (value < 0) return std::nullopt;
    digits.push_back(static_cast<char>('0' + value));
    // Advances by the bytes of the decoded character, as digits outside ASCII take more than one.
    i += decoded.length;
  }
  return digits;
}

// Keeps the usage count as written, so a value that decimal_count rejects, such as "12x", is still
// found under usage_count_raw.
OrderedTexts meta_extensions(std::optional<std::string_view> change_id,
                             std::optional<std::string_view> usage_count) {
  OrderedTexts out;
  if (change_id && !change_id->empty()) out.emplace_back("change_id", std::string(*change_id));
  if (usage_count && !usage_count->empty()) {
    out.emplace_back("usage_count_raw", std::string(*usage_count));
  }
  return out;
}

ParsedProperties parse_properties(const FragmentTree& tree, Node element, bool shortcut) {
  ParsedProperties parsed;
  const std::optional<std::string> change_date = present(tree.attribute(element, "changedate"));
  const std::string creation_id(tree.attribute(element, "creationid").value_or(""));
  std::string project, system, context_key;
  std::vector<std::string> status_words;
  ContextValues previous, next;
  bool read_any = false;
  // Where each extension key sits: a unit may carry very many properties, and a repeated
  // type replaces the earlier value in place.
  std::unordered_map<std::string, std::size_t> extension_at;
  auto set_extension = [&](std::string key, std::string_view value) {
    // The key is passed as an lvalue, so the map takes a copy and the string can still be moved
    // into the list below. The size taken here is the index the new entry will get.
    const auto [place, added] = extension_at.try_emplace(key, parsed.extensions.size());
    if (added) {
      parsed.extensions.emplace_back(std::move(key), std::string(value));
    } else {
      parsed.extensions[place->second].second = std::string(value);
    }
  };

  for (Node child = tree.first_child(element); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    const std::string_view name = tree.local_name(child);
    if (name == "note") {
      // An empty note is skipped before read_any is set, so it does not stop the element from
      // counting as bare. A prop does, even one without text.
      if (tree.text(child).empty()) continue;
      parsed.comments.push_back({trimmed(tree.text(child)), change_date, {}, false, {}});
      read_any = true;
      continue;
    }
    if (name != "prop") continue;
    read_any = true;
    const std::string type = text::lower_text(tree.attribute(child, "type").value_or(""));
    const std::string_view value = tree.text(child);
    if (is_status_type(type)) {
      status_words.push_back(text::lower_text(text::strip_interpreter_space(value)));
    } else if (type == "x-project") {
      project = value;
    } else if (type == "x-system") {
      system = value;
    } else if (type == "x-domain") {
      set_extension("domain", value);
    } else if (type == xliff::kKeptStateProperty) {
      // A value for which kept_state returns nothing is dropped here and does not fall through to
      // the "property." keys.
      if (std::optional<std::string> kept = xliff::kept_state(text::strip_interpreter_space(value)))
        set_extension(std::string(xliff::kKeptStateExtension), std::move(*kept));
    } else if (type == "x-context" || type == "x-key") {
      context_key = value;
    } else if (is_note_type(type)) {
      parsed.comments.push_back({trimmed(value), change_date, {}, false, {}});
    } else if (const Adjacent kind = adjacent_kind(type); kind != Adjacent::kNone) {
      std::optional<std::string>* slot = nullptr;
      switch (kind) {
        case Adjacent::kPreviousId:
          slot = &previous.unit_id;
          break;
        case Adjacent::kPreviousSource:
          slot = &previous.source;
          break;
        case Adjacent::kPreviousTarget:
          slot = &previous.target;
          break;
        case Adjacent::kNextId:
          slot = &next.unit_id;
          break;
        case Adjacent::kNextSource:
          slot = &next.source;
          break;
        case Adjacent::kNextTarget:
          slot = &next.target;
          break;
        case Adjacent::kNone:
          break;
      }
      *slot = std::string(value);
    } else {
      // The branches above have taken their types already, so "x-client" is stored as
      // "property.x_client" while "x-domain" is not stored under a "property." key.
      set_extension("property." + normalize_key(type.empty() ? "unknown" : type), value);
    }
  }

  parsed.origin = {non_empty(system), non_empty(project), non_empty(creation_id)};
  const bool has_origin = !system.empty() || !project.empty() || !creation_id.empty();
  // Origin and context key travel on comments, so a unit that has either but no comment gets one
  // with empty text to carry them.
  if ((has_origin || !context_key.empty()) && parsed.comments.empty()) {
    parsed.comments.push_back({"", std::nullopt, {}, false, {}});
  }
  for (CommentValues& comment : parsed.comments) {
    comment.has_origin = has_origin;
    comment.context_key = non_empty(context_key);
    // Gives the placeholder comment the change date too, as it was created without a timestamp.
    if (!comment.timestamp || comment.timestamp->empty()) comment.timestamp = change_date;
  }

  const auto usage_count = tree.attribute(element, "usagecount");
  const auto last_usage = tree.attribute(element, "lastusagedate");
  const auto creation_date = tree.attribute(element, "creationdate");
  const auto change_id = tree.attribute(element, "changeid");
  // The three date attributes count by presence, even when empty, while usagecount, changeid and
  // creationid count only with text. An element with usagecount="" alone is therefore bare, but
  // one with changedate="" is not.
  const bool bare = !last_usage && !creation_date && !change_date &&
                    usage_count.value_or("").empty() && change_id.value_or("").empty() &&
                    creation_id.empty() && !read_any;
  if (bare && shortcut) return ParsedProperties{};

  parsed.empty = bare;
  parsed.meta.usage_count = usage_count ? decimal_count(*usage_count) : std::nullopt;
  parsed.meta.last_used = present(last_usage);
  parsed.meta.created = creation_date ? non_empty(*creation_date) : std::nullopt;
  parsed.meta.updated = change_date;
  parsed.meta.extensions = meta_extensions(change_id, usage_count);
  // A context needs at least one non-empty field. When it has one, its other fields are kept as
  // read, including empty ones.
  auto context_of = [](ContextValues& values) -> std::optional<ContextValues> {
    const bool any = (values.unit_id && !values.unit_id->empty()) ||
                     (values.source && !values.source->empty()) ||
                     (values.target && !values.target->empty());
    if (!any) return std::nullopt;
    return values;
  };
  parsed.previous = context_of(previous);
  parsed.next = context_of(next);
  parsed.status_code = status_from_words(status_words);
  return parsed;
}

}  // namespace pavix::tmx
