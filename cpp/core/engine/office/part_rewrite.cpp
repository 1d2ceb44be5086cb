#include "office/part_rewrite.hpp"

#include <algorithm>

#include "office/drawing_content.hpp"
#include "office/paragraph_content.hpp"
#include "office/paragraph_rewrite.hpp"
#include "office/part_selection.hpp"
#include "office/unit_walks.hpp"
#include "office/xml_output.hpp"
#include "pavix/common/error_table.hpp"

namespace pavix::office {
namespace {

const xmlChar* xml_chars(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

// Size bounds of the projection: a Word paragraph that keeps its text elements, one that
// gains a run, one more text element after a tab or break it takes over, a DrawingML line
// (plus its copied run properties) and a DrawingML break.
constexpr std::int64_t kWordKeptStructure = 64;
constexpr std::int64_t kWordNewRunStructure = 256;
constexpr std::int64_t kWordTextStructure = 64;
constexpr std::int64_t kDrawingLineStructure = 192;
constexpr std::int64_t kDrawingBreakStructure = 64;

void report_missing(PartRewrite& rewrite, const std::string& unit_id, std::string_view source,
                    bool keep_white_space) {
  if (source.empty()) return;
  if (!keep_white_space && is_blank(source)) return;
  switch (rewrite.options.missing) {
    case MissingTranslationPolicy::kError:
      throw_error(ErrorCode::office_translation_missing, unit_id);
    case MissingTranslationPolicy::kWarn:
      rewrite.warnings.push_back({"office.missing_translation",
                                  error_text(ErrorCode::office_translation_missing, {unit_id}),
                                  unit_id, rewrite.part});
      break;
    case MissingTranslationPolicy::kPreserve:
      break;
  }
}

// Where a unit stands, for messages: the source as the caller named it and the part.
std::string unit_place(const PartRewrite& rewrite) {
  if (rewrite.options.source_name.empty()) return rewrite.part;
  return rewrite.options.source_name + ", " + rewrite.part;
}

// What a refusal shows of the code at `index`: its code text, or for a link's closing code the
// text of its opening code.
std::string code_text(const std::vector<inline_codes::InlineCode>& codes, std::size_t index) {
  const inline_codes::InlineCode& code = codes[index];
  if (closes_link(code)) {
    for (const inline_codes::InlineCode& other : codes)
      if (opens_link(other) && other.pair_id == code.pair_id)
        return other.original_text.value_or("");
  }
  return code.original_text.value_or("");
}

// Refuses a translation whose codes do not place each of the unit's `codes` (its source's, in
// order) exactly once, or place a link's closing code before its opening code or a link
// inside another; a unit without codes takes none.
void check_codes(const Translation& translation, const std::vector<inline_codes::InlineCode>& codes,
                 const std::string& unit_id, const PartRewrite& rewrite) {
  std::vector<bool> placed(codes.size(), false);
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t open_link = kNone;  // the opening code of the link the translation is in
  for (const CodePlace& code : translation.codes) {
    std::size_t index = 0;
    while (index < codes.size() && paragraph_code_id(index) != code.ref) ++index;
    if (index == codes.size() || code.offset > translation.text.size())
      throw_error(ErrorCode::office_code_unknown, unit_id, unit_place(rewrite), code.ref);
    const inline_codes::InlineCode& source = codes[index];
    const bool link = opens_link(source) || closes_link(source);
    if (placed[index])
      throw_error(link ? ErrorCode::office_link_placed_twice : ErrorCode::office_field_placed_twice,
                  unit_id, unit_place(rewrite), code.ref, code_text(codes, index));
    placed[index] = true;
    const bool misplaced =
        opens_link(source) ? open_link != kNone
                           : closes_link(source) &&
                                 (open_link == kNone || codes[open_link].pair_id != source.pair_id);
    if (misplaced)
      throw_error(ErrorCode::office_link_misplaced, unit_id, unit_place(rewrite), code.ref,
                  code_text(codes, index));
    if (opens_link(source)) open_link = index;
    if (closes_link(source)) open_link = kNone;
  }
  for (std::size_t index = 0; index < codes.size(); ++index) {
    if (placed[index]) continue;
    const bool link = opens_link(codes[index]) || closes_link(codes[index]);
    throw_error(link ? ErrorCode::office_link_not_placed : ErrorCode::office_field_not_placed,
                unit_id, unit_place(rewrite), paragraph_code_id(index), code_text(codes, index));
  }
}

// The translation of `unit_id`, taken from the spool and checked for characters XML cannot
// carry before it goes into the tree.
std::optional<Translation> take(PartRewrite& rewrite, const std::string& unit_id) {
  std::optional<Translation> translation = rewrite.translations.consume(unit_id);
  if (translation) {
    check_serializable(translation->text, rewrite.part);
    ++rewrite.units_consumed;
  }
  return translation;
}

// The text of a translation for a unit that holds no inline code (an alternative text, a
// comment, a document property).
std::optional<std::string> take_text(PartRewrite& rewrite, const std::string& unit_id) {
  std::optional<Translation> translation = take(rewrite, unit_id);
  if (!translation) return std::nullopt;
  check_codes(*translation, {}, unit_id, rewrite);
  return std::move(translation->text);
}

// Replaces the text before the element's first other child.
void set_own_text(xmlNode* element, const std::string& text) {
  xmlNode* child = element->children;
  while (child != nullptr &&
         (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)) {
    xmlNode* next = child->next;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    child = next;
  }
  if (text.empty()) return;
  xmlNode* node = new_text(element->doc, text);
  if (child != nullptr) {
    xmlAddPrevSibling(child, node);
  } else {
    xmlAddChild(element, node);
  }
}

void set_attribute(xmlNode* element, const char* name, const std::string& value) {
  xmlSetProp(element, xml_chars(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

template <class Predicate>
std::vector<xmlNode*> descendants(xmlNode* root, Predicate&& keep) {
  std::vector<xmlNode*> out;
  walk_nodes(root, [&](xmlNode* node, std::int64_t position) {
    if (position > 0 && keep(node)) out.push_back(node);
  });
  return out;
}

// One alternative-text attribute found on the tree as read.
struct AltText {
  xmlNode* element;
  std::string unit_id;
  const char* attribute;
  std::string value;
};

// Word alternative-text ids continue the numbering after the paragraph units, so the offset
// is the number of non-blank paragraphs of the part as read.
std::vector<AltText> docx_alt_texts(xmlNode* root, const std::string& container) {
  std::int64_t offset = 0;
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t) {
    if (!is_blank(docx_paragraph_text(paragraph))) ++offset;
  });
  std::vector<AltText> out;
  walk_docx_alt_text(
      root, [&](xmlNode* node, std::int64_t position, const char* name, std::string value) {
        out.push_back({node, "docx:" + container + ":alt/" + std::to_string(offset + position),
                       name, std::move(value)});
      });
  return out;
}

std::vector<AltText> pptx_alt_texts(xmlNode* root, const std::string& container) {
  std::vector<AltText> out;
  walk_pptx_alt_text(
      root, [&](xmlNode* node, std::int64_t position, const char* name, std::string value) {
        out.push_back({node, "pptx:" + container + ":alt/" + std::to_string(position) + "/" + name,
                       name, std::move(value)});
      });
  return out;
}

// Sets the translated alternative texts and returns the targets that had none. They are set
// before any paragraph is rewritten, because a replaced run may hold a described element;
// their missing reports wait for the paragraphs', so reports keep the rewriters' order.
std::vector<const AltText*> set_alt_texts(const std::vector<AltText>& targets,
                                          PartRewrite& rewrite) {
  std::vector<const AltText*> missing;
  for (const AltText& target : targets) {
    rewrite.poll();
    if (auto text = take_text(rewrite, target.unit_id)) {
      set_attribute(target.element, target.attribute, *text);
    } else {
      missing.push_back(&target);
    }
  }
  return missing;
}

void report_missing_alt_texts(const std::vector<const AltText*>& missing, PartRewrite& rewrite) {
  for (const AltText* target : missing)
    report_missing(rewrite, target->unit_id, target->value, false);
}

// The running projected size of a part: the part as it is, measured at the first growth,
// plus every growth; it fails as soon as the total passes the limit.
class Projection {
 public:
  Projection(xmlNode* root, PartRewrite& rewrite) : root_(root), rewrite_(rewrite) {}

  void add(std::int64_t growth) {
    const std::int64_t limit = rewrite_.options.limits.max_unit_bytes;
    if (!measured_) {
      total_ = serialized_size(root_, limit, rewrite_.part);
      measured_ = true;
    }
    total_ += std::max<std::int64_t>(0, growth);
    if (total_ > limit) throw_error(ErrorCode::office_rewritten_part_too_large, rewrite_.part);
  }

  void add_alt_texts(const std::vector<AltText>& targets) {
    for (const AltText& target : targets) {
      rewrite_.poll();
      if (auto translation = rewrite_.translations.lookup(target.unit_id))
        add(xml_escaped_upper_bytes(translation->text, true) - utf8_text_bytes(target.value));
    }
  }

 private:
  xmlNode* root_;
  PartRewrite& rewrite_;
  bool measured_ = false;
  std::int64_t total_ = 0;
};

std::int64_t texts_bytes(const std::vector<xmlNode*>& texts) {
  std::int64_t total = 0;
  for (const xmlNode* text : texts) total += utf8_text_bytes(own_text(text));
  return total;
}

bool skipped_hidden_slide(xmlNode* root, const PartRewrite& rewrite) {
  return !rewrite.options.limits.include_hidden_slides && is_hidden_slide(root, rewrite.part);
}

}  // namespace

void preflight_docx_rewrite(xmlNode* root, PartRewrite& rewrite) {
  const std::string container = docx_container(rewrite.part);
  Projection projection(root, rewrite);
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    rewrite.poll();
    const auto translation =
        rewrite.translations.lookup("docx:" + container + ":p/" + std::to_string(index));
    if (!translation) return;
    const WordRuns runs = word_runs(paragraph);
    // Every tab or break the translation takes over opens one more text element after it,
    // and every code one more run, with the properties of the text outside the links or of a
    // link's words, whichever are larger.
    std::vector<xmlNode*> properties;
    if (runs.top_text != nullptr)
      properties.push_back(first_child_named(runs.top_text->parent, "rPr", kWordNs));
    for (const WordLink& link : runs.links) properties.push_back(link.properties);
    std::int64_t properties_bytes = 0;
    for (xmlNode* each : properties)
      if (each != nullptr)
        properties_bytes = std::max(
            properties_bytes,
            serialized_element_size(each, rewrite.options.limits.max_unit_bytes, rewrite.part));
    const std::int64_t run_bytes = kWordNewRunStructure + properties_bytes;
    const std::int64_t structure =
        (runs.top_text == nullptr ? run_bytes : kWordKeptStructure) +
        static_cast<std::int64_t>(runs.tabs.size() + runs.breaks.size()) * kWordTextStructure +
        static_cast<std::int64_t>(translation->codes.size()) * run_bytes;
    projection.add(xml_escaped_upper_bytes(translation->text, false) + structure -
                   texts_bytes(runs.texts));
  });
  if (rewrite.options.limits.include_alt_text)
    projection.add_alt_texts(docx_alt_texts(root, container));
}

void preflight_pptx_rewrite(xmlNode* root, PartRewrite& rewrite) {
  rewrite.poll();
  if (skipped_hidden_slide(root, rewrite)) return;
  const std::string& part = rewrite.part;
  const std::string container = pptx_container(part);
  const std::int64_t limit = rewrite.options.limits.max_unit_bytes;
  Projection projection(root, rewrite);
  if (pptx_area_enabled(part, rewrite.options.limits)) {
    if (is_pptx_metadata_part(part)) {
      walk_pptx_properties(
          root, part, [&](xmlNode* node, std::int64_t position, const std::string& property) {
            rewrite.poll();
            const auto translation = rewrite.translations.lookup(
                "pptx:" + container + ":property/" + property + "/" + std::to_string(position));
            if (translation)
              projection.add(xml_escaped_upper_bytes(translation->text, false) -
                             utf8_text_bytes(own_text(node)));
          });
    } else if (is_pptx_comment_part(part)) {
      walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
        rewrite.poll();
        const auto translation = rewrite.translations.lookup("pptx:" + container + ":comment/" +
                                                             std::to_string(position));
        if (translation)
          projection.add(xml_escaped_upper_bytes(translation->text, false) -
                         utf8_text_bytes(own_text(node)));
      });
    } else {
      walk_paragraphs(root, kDrawingNs, [&](xmlNode* paragraph, std::int64_t index) {
        rewrite.poll();
        const auto translation =
            rewrite.translations.lookup("pptx:" + container + ":p/" + std::to_string(index));
        if (!translation) return;
        const std::string& text = translation->text;
        const std::vector<xmlNode*> content = drawing_content(paragraph);
        // A new run copies the properties of a run of the paragraph: at most the largest.
        std::int64_t properties_bytes = 0;
        std::int64_t removed = 0;
        for (xmlNode* node : content) {
          if (is_named(node, kDrawingNs, "r"))
            if (xmlNode* properties = first_child_named(node, "rPr"))
              properties_bytes =
                  std::max(properties_bytes, serialized_element_size(properties, limit, part));
          // Fields are moved whole; runs and breaks are replaced.
          if (!is_named(node, kDrawingNs, "fld"))
            removed += texts_bytes(descendants(
                node, [](xmlNode* element) { return is_named(element, kDrawingNs, "t"); }));
        }
        // Every line is a run, and every code may split one in two.
        const std::int64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
        const std::int64_t runs = lines + static_cast<std::int64_t>(translation->codes.size());
        const std::int64_t structure = runs * (kDrawingLineStructure + properties_bytes) +
                                       (lines - 1) * kDrawingBreakStructure;
        projection.add(xml_escaped_upper_bytes(text, false) + structure - removed);
      });
    }
  }
  if (rewrite.options.limits.include_alt_text)
    projection.add_alt_texts(pptx_alt_texts(root, container));
}

void rewrite_docx_part(xmlNode* root, PartRewrite& rewrite) {
  const std::string container = docx_container(rewrite.part);
  std::vector<AltText> alt_texts;
  if (rewrite.options.limits.include_alt_text) alt_texts = docx_alt_texts(root, container);
  const std::vector<const AltText*> missing_alt_texts = set_alt_texts(alt_texts, rewrite);
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    rewrite.poll();
    const std::string unit_id = "docx:" + container + ":p/" + std::to_string(index);
    if (auto translation = take(rewrite, unit_id)) {
      check_codes(*translation, docx_paragraph_content(paragraph).codes, unit_id, rewrite);
      replace_docx_paragraph(paragraph, *translation);
    } else {
      report_missing(rewrite, unit_id, docx_paragraph_text(paragraph), false);
    }
  });
  report_missing_alt_texts(missing_alt_texts, rewrite);
}

void rewrite_pptx_part(xmlNode* root, PartRewrite& rewrite) {
  rewrite.poll();
  if (skipped_hidden_slide(root, rewrite)) return;
  const std::string& part = rewrite.part;
  const std::string container = pptx_container(part);
  // Positions of alternative texts are those of the tree as read: rewritten paragraphs
  // change the number of nodes before later shapes.
  std::vector<AltText> alt_texts;
  if (rewrite.options.limits.include_alt_text) alt_texts = pptx_alt_texts(root, container);
  const std::vector<const AltText*> missing_alt_texts = set_alt_texts(alt_texts, rewrite);
  if (pptx_area_enabled(part, rewrite.options.limits)) {
    if (is_pptx_metadata_part(part)) {
      walk_pptx_properties(
          root, part, [&](xmlNode* node, std::int64_t position, const std::string& property) {
            rewrite.poll();
            const std::string unit_id =
                "pptx:" + container + ":property/" + property + "/" + std::to_string(position);
            if (auto text = take_text(rewrite, unit_id)) {
              set_own_text(node, *text);
            } else {
              report_missing(rewrite, unit_id, own_text(node), false);
            }
          });
    } else if (is_pptx_comment_part(part)) {
      walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
        rewrite.poll();
        const std::string unit_id = "pptx:" + container + ":comment/" + std::to_string(position);
        if (auto text = take_text(rewrite, unit_id)) {
          set_own_text(node, *text);
        } else {
          report_missing(rewrite, unit_id, own_text(node), false);
        }
      });
    } else {
      const bool diagram = pptx_area(part) == "diagrams";
      walk_paragraphs(root, kDrawingNs, [&](xmlNode* paragraph, std::int64_t index) {
        rewrite.poll();
        const std::string unit_id = "pptx:" + container + ":p/" + std::to_string(index);
        if (auto translation = take(rewrite, unit_id)) {
          check_codes(*translation, pptx_paragraph_content(paragraph).codes, unit_id, rewrite);
          replace_pptx_paragraph(paragraph, *translation);
        } else {
          report_missing(rewrite, unit_id, pptx_paragraph_text(paragraph), diagram);
        }
      });
    }
  }
  report_missing_alt_texts(missing_alt_texts, rewrite);
}

}  // namespace pavix::office
