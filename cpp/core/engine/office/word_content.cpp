#include "office/word_content.hpp"

#include <cctype>
#include <optional>

namespace pavix::office {
namespace {

// A field mark met by the field walk: a simple field, or a complex field's begin, separate or
// end mark.
struct FieldMark {
  enum Kind { kSimple, kBegin, kSeparate, kEnd } kind;
  xmlNode* node;
};

// The field marks of a sibling range in document order, over the elements text is read from.
void collect_field_marks(xmlNode* from, xmlNode* stop, std::vector<FieldMark>& out) {
  for (xmlNode* child = from; child != stop; child = child->next) {
    if (!is_element(child) || !in_namespace(child, kWordNs)) continue;
    const std::string_view name = local_name(child);
    if (name == "p" || name == "pPr") continue;
    if (name == "fldSimple") {
      out.push_back({FieldMark::kSimple, child});
    } else if (name == "fldChar") {
      const std::string type = attribute_ns(child, "fldCharType", kWordNs).value_or("");
      if (type == "begin") out.push_back({FieldMark::kBegin, child});
      if (type == "separate") out.push_back({FieldMark::kSeparate, child});
      if (type == "end") out.push_back({FieldMark::kEnd, child});
    } else {
      collect_field_marks(child->children, nullptr, out);
    }
  }
}

// The child of `ancestor` that holds `node` (or is it).
xmlNode* child_holding(xmlNode* ancestor, xmlNode* node) {
  while (node->parent != ancestor) node = node->parent;
  return node;
}

bool holds(const xmlNode* ancestor, const xmlNode* node) {
  for (; node != nullptr; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

// The instruction names a hyperlink: its first word is HYPERLINK, in any case.
bool is_hyperlink_instruction(std::string_view instruction) {
  constexpr std::string_view kName = "HYPERLINK";
  std::size_t at = 0;
  while (at < instruction.size() && std::isspace(static_cast<unsigned char>(instruction[at]))) ++at;
  if (instruction.size() - at < kName.size()) return false;
  for (std::size_t i = 0; i < kName.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(instruction[at + i])) != kName[i]) return false;
  at += kName.size();
  return at == instruction.size() || std::isspace(static_cast<unsigned char>(instruction[at])) ||
         instruction[at] == '"';
}

}  // namespace

std::string instruction_text(xmlNode* first, xmlNode* last) {
  std::string out;
  for (xmlNode* node = first;; node = node->next) {
    walk_nodes(node, [&](xmlNode* inner, std::int64_t) {
      if (is_named(inner, kWordNs, "instrText")) append_own_text(inner, out);
    });
    if (node == last) break;
  }
  return out;
}

std::vector<WordField> docx_fields(xmlNode* from, xmlNode* stop) {
  std::vector<FieldMark> marks;
  collect_field_marks(from, stop, marks);
  // Marks pair up like brackets; a field stands for itself only when no complete field holds
  // it. An end mark without its begin, or a begin without its end, belongs to a field that
  // crosses the range's edge and makes none. A separate mark belongs to the innermost open
  // field that has none yet.
  struct Complete {
    std::size_t begin, end;
    std::optional<std::size_t> separate;
  };
  struct Open {
    std::size_t begin;
    std::optional<std::size_t> separate;
  };
  std::vector<Open> open;
  std::vector<Complete> complete;
  for (std::size_t index = 0; index < marks.size(); ++index) {
    switch (marks[index].kind) {
      case FieldMark::kSimple:
        complete.push_back({index, index, std::nullopt});
        break;
      case FieldMark::kBegin:
        open.push_back({index, std::nullopt});
        break;
      case FieldMark::kSeparate:
        if (!open.empty() && !open.back().separate) open.back().separate = index;
        break;
      case FieldMark::kEnd:
        if (!open.empty()) {
          complete.push_back({open.back().begin, index, open.back().separate});
          open.pop_back();
        }
        break;
    }
  }
  std::sort(complete.begin(), complete.end(),
            [](const Complete& a, const Complete& b) { return a.begin < b.begin; });
  std::vector<WordField> out;
  bool any = false;
  std::size_t covered_to = 0;
  for (const Complete& each : complete) {
    if (any && each.begin <= covered_to) continue;
    any = true;
    covered_to = each.end;
    WordField field{marks[each.begin].node, marks[each.end].node, nullptr};
    if (field.first == field.last) {
      if (is_hyperlink_instruction(attribute_ns(field.first, "instr", kWordNs).value_or("")))
        field.link_words = field.first;
      out.push_back(field);
      continue;
    }
    // Lift both marks to the children of the nearest element that holds the two.
    xmlNode* common = field.first->parent;
    while (!holds(common, field.last)) common = common->parent;
    field.first = child_holding(common, field.first);
    field.last = child_holding(common, field.last);
    // The shown words of a hyperlink are those after the separate mark, when its holder
    // stands apart from both the instruction's first node and the end mark's: a field whose
    // marks share one run has no words of their own.
    if (each.separate && !is_named(common, kWordNs, "r")) {
      xmlNode* separate = child_holding(common, marks[*each.separate].node);
      if (separate != field.first && separate != field.last &&
          is_hyperlink_instruction(instruction_text(field.first, separate)))
        field.link_words = separate;
    }
    out.push_back(field);
  }
  return out;
}

namespace detail {

bool word_range_has_content(xmlNode* from, xmlNode* stop, const std::vector<WordField>& fields) {
  bool found = false;
  auto note = [&](xmlNode* element, WordContent kind, xmlNode*) {
    if (kind != WordContent::kText || element->children != nullptr) found = true;
  };
  walk_word_range(from, stop, fields, true, note);
  return found;
}

WordRange link_field_words(const WordField& field) {
  if (field.link_words == nullptr) return {};
  if (field.first == field.last) return {field.first->children, nullptr};
  return {field.link_words->next, field.last};
}

}  // namespace detail
}  // namespace pavix::office
