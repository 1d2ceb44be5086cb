/*
 * Reads one 1.2 trans-unit or 2.x segment out of a fragment tree into a ParsedUnit. Both readers
 * take the source and target first, then work out status, id, extensions and notes through shared
 * helpers; only the 1.2 reader adds plural facts. Extensions must be filled before the fuzzy
 * check, which looks up the flags gathered there from context elements. The tree is only read, and
 * absent elements or attributes lead to defaults instead of errors.
 */
#include "xliff/unit_parse.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "pavix/text/unicode_white_space.hpp"

namespace pavix::xliff {
namespace {

using xml::FragmentTree;
using Node = FragmentTree::NodeIndex;

constexpr std::string_view kPluralGroupType = "x-gettext-plurals";

// `context-type` of a `context` element and the unit extension it fills.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kContextKeys = {{
    {"x-po-msgid", "po_msgid"},
    {"x-po-msgctxt", "po_msgctxt"},
    {"x-po-msgid-plural", "po_msgid_plural"},
    {"x-po-plural-index", "gettext_index"},
    {"x-po-entry-index", "po_entry_index"},
    {"x-po-flags", "flags"},
    {"x-po-references", "references"},
    {"x-po-previous", "po_previous"},
}};

std::string trimmed(std::string_view text) {
  return std::string(text::trim_unicode_white_space(text));
}

std::string_view attribute_or_empty(const FragmentTree& tree, Node node, std::string_view name) {
  return tree.attribute(node, name).value_or(std::string_view());
}

// The node test comes first because the parent of a root is kNoNode, which must not reach the
// tree's accessors. An absent restype is an empty optional and so compares unequal.
bool is_plural_group(const FragmentTree& tree, Node node) {
  return node != FragmentTree::kNoNode && tree.local_name(node) == "group" &&
         tree.attribute(node, "restype") == std::optional<std::string_view>(kPluralGroupType);
}

// Every element of the subtree rooted at `node`, the node first, in document order. The
// recursion is as deep as the tree, whose nesting the parser bounds (xml/limits.hpp).
template <class Visit>
void visit_subtree(const FragmentTree& tree, Node node, Visit&& visit) {
  visit(node);
  for (Node child = tree.first_child(node); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    visit_subtree(tree, child, visit);
  }
}

// The id is stored even when empty, whereas data type, space and restype are left out when empty,
// so a reader can take their presence as meaning a value was given.
Extensions unit_extensions(const FragmentTree& tree, Node element, const FileContext& context,
                           std::string unit_id) {
  Extensions extensions;
  extensions.set("resource", context.original);
  extensions.set("resource_index", std::to_string(context.index));
  extensions.set("unit_id", std::move(unit_id));
  if (!context.data_type.empty()) extensions.set("data_type", context.data_type);
  const std::string_view space =
      tree.attribute(element, xml::kXmlNamespace, "space").value_or(std::string_view());
  if (!space.empty()) extensions.set("space", std::string(space));
  const std::string_view restype = attribute_or_empty(tree, element, "restype");
  if (!restype.empty()) extensions.set("xliff_restype", std::string(restype));
  // The whole subtree is searched, so context elements count whether they sit directly in the unit
  // or inside a context-group. Types outside the table are ignored.
  visit_subtree(tree, element, [&](Node node) {
    if (tree.local_name(node) != "context" || tree.text(node).empty()) return;
    const std::string_view type = attribute_or_empty(tree, node, "context-type");
    for (const auto& [context_type, key] : kContextKeys) {
      if (context_type != type) continue;
      std::string value(tree.text(node));
      const std::string* earlier = extensions.find(key);
      // Repeated previous-message contexts add up: "a" then "b" gives "a", a line feed, "b". For
      // the other keys the last context wins. The joined value is built before set is called,
      // while the pointer from find is still valid.
      if (key == "po_previous" && earlier) value = *earlier + "\n" + value;
      extensions.set(std::string(key), std::move(value));
      return;
    }
  });
  return extensions;
}

// The element's own direct notes come first, then those of the surrounding plural group. Own notes
// are kept even when empty; group notes without text are skipped.
std::vector<Note> unit_notes(const FragmentTree& tree, Node element) {
  std::vector<Note> notes;
  for (Node child = tree.first_child(element); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    if (tree.local_name(child) != "note") continue;
    notes.push_back(
        Note{trimmed(tree.text(child)),
             tree.attribute(child, "from") == std::optional<std::string_view>("po-translator")});
  }
  const Node parent = tree.parent(element);
  const std::string_view id = attribute_or_empty(tree, element, "id");
  // Matches "msg[0]" but not "msg[10]", whose last three characters are "10]". The length test
  // keeps the subtraction from wrapping on short ids.
  const bool first_form = id.size() >= 3 && id.substr(id.size() - 3) == "[0]";
  if (!first_form || !is_plural_group(tree, parent)) return notes;
  // The notes and automatic comments of a plural group belong to its first form only.
  for (Node child = tree.first_child(parent); child != FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    const std::string_view local = tree.local_name(child);
    if (local == "context-group") {
      for (Node context = tree.first_child(child); context != FragmentTree::kNoNode;
           context = tree.next_sibling(context)) {
        if (tree.local_name(context) != "context" || tree.text(context).empty()) continue;
        if (attribute_or_empty(tree, context, "context-type") != "x-po-autocomment") continue;
        notes.push_back(Note{trimmed(tree.text(context)), false});
      }
    } else if (local == "note" && !tree.text(child).empty()) {
      notes.push_back(Note{trimmed(tree.text(child)), false});
    }
  }
  return notes;
}

// A unit counts as a plural form if its id ends in a bracketed number or it sits in a plural
// group, whether the group is in the tree or known only from the hint. With neither, nothing is
// returned.
std::optional<PluralForm> plural_form(const FragmentTree& tree, Node unit,
                                      const PluralGroupHint& hint) {
  const Node parent = tree.parent(unit);
  const bool in_tree_group = is_plural_group(tree, parent);
  const bool in_group = in_tree_group || hint.group_id.has_value();
  const std::string_view id = attribute_or_empty(tree, unit, "id");
  // The last bracket decides: "a[1][2]" splits into head "a[1]" and suffix "2]".
  const std::size_t bracket = id.rfind('[');
  const std::string_view head = bracket == std::string_view::npos ? id : id.substr(0, bracket);
  const std::string_view suffix =
      bracket == std::string_view::npos ? std::string_view() : id.substr(bracket + 1);
  // The size test rejects "[]", and the loop then checks everything before the closing bracket, so
  // "x[1a]" is not indexed.
  bool indexed = !suffix.empty() && suffix.back() == ']' && suffix.size() > 1;
  for (std::size_t i = 0; indexed && i + 1 < suffix.size(); ++i) {
    indexed = suffix[i] >= '0' && suffix[i] <= '9';
  }
  if (!indexed && !in_group) return std::nullopt;
  PluralForm form;
  // The digits stay text, so "[01]" gives "01" and no number can overflow.
  form.index = indexed ? std::string(suffix.substr(0, suffix.size() - 1)) : "0";
  if (in_group) {
    std::optional<std::string_view> group_id;
    // A group in the tree takes precedence over the hint. Dereferencing the hint below is valid
    // because in_group without in_tree_group means it holds a value. A group lacking an id
    // attribute, or an empty hint, leaves the unit's full id as the base.
    if (in_tree_group) {
      group_id = tree.attribute(parent, "id");
    } else if (!hint.group_id->empty()) {
      group_id = *hint.group_id;
    }
    form.base_id = std::string(group_id.value_or(id));
  } else {
    form.base_id = std::string(head);
  }
  const Node source = tree.find_child(unit, "source");
  if (source != FragmentTree::kNoNode) form.source = tree.inner_text(source);
  return form;
}

void read_segments(const FragmentTree& tree, Node element, ParsedUnit& unit) {
  const Node source = tree.find_child(element, "source");
  const Node target = tree.find_child(element, "target");
  if (source != FragmentTree::kNoNode) unit.source = parse_inline_fast(tree, source);
  if (target != FragmentTree::kNoNode) {
    // Set apart from the content, so that an empty target element stays distinguishable from a
    // missing one.
    unit.has_target = true;
    unit.target = parse_inline_fast(tree, target);
  }
}

}  // namespace

// The linear search keeps each key unique, which find relies on when it returns the first match.
void Extensions::set(std::string key, std::string value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

void Extensions::set_if_absent(std::string key, std::string value) {
  if (!find(key)) entries_.emplace_back(std::move(key), std::move(value));
}

// The result points into the entry vector, so adding a new key may invalidate it.
const std::string* Extensions::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// For "c-format,fuzzy" the first piece ends at the comma at offset 8 and the second starts at 9. A
// trailing comma gives one last empty piece, which does not match.
bool has_fuzzy_flag(std::string_view flags) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = flags.find(',', start);
    const std::string_view piece = flags.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (text::trim_unicode_white_space(piece) == "fuzzy") return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

bool has_fuzzy_flag(const Extensions& extensions) {
  const std::string* flags = extensions.find("flags");
  return flags && has_fuzzy_flag(*flags);
}

ParsedUnit parse_trans_unit(const FragmentTree& tree, Node element, const FileContext& context,
                            const PluralGroupHint& hint) {
  ParsedUnit unit;
  read_segments(tree, element, unit);
  const Node target = tree.find_child(element, "target");
  // Empty both for a missing target and for a target without a state; has_target, passed along
  // below, separates the two.
  const std::optional<std::string_view> state =
      target == FragmentTree::kNoNode ? std::nullopt : tree.attribute(target, "state");
  const bool approved = xliff12_approved(tree.attribute(element, "approved"));
  unit.status = xliff12_status(state, unit.has_target, approved);
  unit.target_status = unit.status;
  const std::string raw_id(attribute_or_empty(tree, element, "id"));
  // The unit's own id falls back to the file index, while the "unit_id" extension keeps the raw,
  // possibly empty, value.
  unit.unit_id = raw_id.empty() ? std::to_string(context.index) : raw_id;
  unit.extensions = unit_extensions(tree, element, context, raw_id);
  if (std::optional<std::string> kept = xliff12_kept_state(state, approved))
    unit.extensions.set(std::string(kKeptStateExtension), std::move(*kept));
  // Runs after the status is set so that it can override it: a fuzzy flag lowers the unit to draft
  // unless state and approval confirm it.
  if (has_fuzzy_flag(unit.extensions) && !xliff12_confirmed(state, approved)) {
    // The target is as unfinished as its unit: a single-target reader takes the target's.
    unit.status = Status::kDraft;
    unit.target_status = Status::kDraft;
  }
  unit.plural = plural_form(tree, element, hint);
  unit.notes = unit_notes(tree, element);
  return unit;
}

ParsedUnit parse_v2_segment(const FragmentTree& tree, Node segment, const FileContext& context,
                            std::string_view version) {
  ParsedUnit unit;
  read_segments(tree, segment, unit);
  unit.status = xliff2_status(attribute_or_empty(tree, segment, "state"));
  unit.target_status = unit.status;
  Node enclosing = tree.parent(segment);
  // Climbs past any elements in between and ends at kNoNode when no unit encloses the segment.
  while (enclosing != FragmentTree::kNoNode && tree.local_name(enclosing) != "unit") {
    enclosing = tree.parent(enclosing);
  }
  const std::string unit_id(enclosing == FragmentTree::kNoNode
                                ? std::string_view()
                                : attribute_or_empty(tree, enclosing, "id"));
  const std::string segment_id(attribute_or_empty(tree, segment, "id"));
  if (!segment_id.empty()) {
    // Unit "u1" with segment "s1" gives "u1:s1", and either id alone is used as it stands. With
    // neither, the file index serves.
    unit.unit_id = unit_id.empty() ? segment_id : unit_id + ":" + segment_id;
  } else {
    unit.unit_id = unit_id.empty() ? std::to_string(context.index) : unit_id;
  }
  // Gets the enclosing unit's id, not the joined one; the segment's id goes into its own entry.
  unit.extensions = unit_extensions(tree, segment, context, unit_id);
  if (!segment_id.empty()) unit.extensions.set("segment_id", segment_id);
  unit.extensions.set("xliff_version", std::string(version));
  // Notes are looked up among direct children, so the enclosing unit is passed when there is one;
  // notes placed directly in the segment are then not read.
  unit.notes = unit_notes(tree, enclosing == FragmentTree::kNoNode ? segment : enclosing);
  return unit;
}

}  // namespace pavix::xliff
