#include "office/part_rewrite.hpp"

#include <algorithm>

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

// The translation of `unit_id`, taken from the spool and checked for characters XML cannot
// carry before it goes into the tree.
std::optional<std::string> take(PartRewrite& rewrite, const std::string& unit_id) {
  std::optional<std::string> text = rewrite.translations.consume(unit_id);
  if (text) {
    check_serializable(*text, rewrite.part);
    ++rewrite.units_consumed;
  }
  return text;
}

xmlNode* new_element(xmlNode* parent_like, const char* name) {
  xmlNode* element = xmlNewDocNode(parent_like->doc, parent_like->ns, xml_chars(name), nullptr);
  if (element == nullptr) throw std::bad_alloc();
  return element;
}

xmlNode* new_text(xmlDoc* document, const std::string& text) {
  xmlNode* node = xmlNewDocTextLen(document, reinterpret_cast<const xmlChar*>(text.data()),
                                   static_cast<int>(text.size()));
  if (node == nullptr) throw std::bad_alloc();
  return node;
}

void set_preserve(xmlNode* element) {
  xmlNs* xml = xmlSearchNs(element->doc, element, xml_chars("xml"));
  xmlSetNsProp(element, xml, xml_chars("space"), xml_chars("preserve"));
}

// Replaces every child of a text element by one text node.
void set_text(xmlNode* element, const std::string& text) {
  xmlNode* child = element->children;
  while (child != nullptr) {
    xmlNode* next = child->next;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    child = next;
  }
  if (!text.empty()) xmlAddChild(element, new_text(element->doc, text));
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

// The elements the reader took the paragraph's text from, and only those: text of a nested
// paragraph (a text box) or of foreign markup belongs to another unit or none.
struct WordRuns {
  std::vector<xmlNode*> texts;
  std::vector<xmlNode*> tabs;
  std::vector<xmlNode*> breaks;
};

WordRuns word_runs(xmlNode* paragraph) {
  WordRuns out;
  walk_docx_paragraph_content(paragraph, [&](xmlNode* element, WordContent kind) {
    switch (kind) {
      case WordContent::kText:
        out.texts.push_back(element);
        break;
      case WordContent::kTab:
        out.tabs.push_back(element);
        break;
      case WordContent::kBreak:
        out.breaks.push_back(element);
        break;
    }
  });
  return out;
}

std::vector<xmlNode*> drawing_content(xmlNode* paragraph) {
  std::vector<xmlNode*> out;
  for (xmlNode* child = paragraph->children; child != nullptr; child = child->next)
    if (is_named(child, kDrawingNs, "r") || is_named(child, kDrawingNs, "br")) out.push_back(child);
  return out;
}

xmlNode* first_child_named(xmlNode* parent, std::string_view name) {
  for (xmlNode* child = parent->children; child != nullptr; child = child->next)
    if (is_named(child, kDrawingNs, name)) return child;
  return nullptr;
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
    if (auto text = take(rewrite, target.unit_id)) {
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
      if (auto text = rewrite_.translations.lookup(target.unit_id))
        add(xml_escaped_upper_bytes(*text, true) - utf8_text_bytes(target.value));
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

void replace_docx_paragraph(xmlNode* paragraph, const std::string& text) {
  WordRuns runs = word_runs(paragraph);
  xmlNode* first = nullptr;
  if (runs.texts.empty()) {
    xmlNode* run = xmlAddChild(paragraph, new_element(paragraph, "r"));
    first = xmlAddChild(run, new_element(paragraph, "t"));
  } else {
    first = runs.texts.front();
  }
  // The tabs and breaks the reader read are characters of the source text, so the
  // translation's tab and line-feed characters take their places in order (a page break keeps
  // its type); characters beyond them stay characters of the text, and elements the
  // translation has no character for go.
  std::size_t next_tab = 0;
  std::size_t next_break = 0;
  xmlNode* current = first;
  xmlNode* last = first;
  std::string pending;
  auto close_text = [&] {
    set_text(current, pending);
    set_preserve(current);
    pending.clear();
  };
  auto place = [&](xmlNode* element) {
    close_text();
    xmlUnlinkNode(element);
    xmlAddNextSibling(last, element);
    current = new_element(first, "t");
    xmlAddNextSibling(element, current);
    last = current;
  };
  for (const char c : text) {
    if (c == '\t' && next_tab < runs.tabs.size()) {
      place(runs.tabs[next_tab++]);
    } else if (c == '\n' && next_break < runs.breaks.size()) {
      place(runs.breaks[next_break++]);
    } else {
      pending += c;
    }
  }
  close_text();
  for (std::size_t i = 1; i < runs.texts.size(); ++i) set_text(runs.texts[i], "");
  for (std::vector<xmlNode*>* unused : {&runs.tabs, &runs.breaks}) {
    const std::size_t used = unused == &runs.tabs ? next_tab : next_break;
    for (std::size_t i = used; i < unused->size(); ++i) {
      xmlUnlinkNode((*unused)[i]);
      xmlFreeNode((*unused)[i]);
    }
  }
}

void replace_pptx_paragraph(xmlNode* paragraph, const std::string& text) {
  const std::vector<xmlNode*> content = drawing_content(paragraph);
  xmlNode* template_run = nullptr;
  for (xmlNode* node : content)
    if (is_named(node, kDrawingNs, "r")) {
      template_run = node;
      break;
    }
  // New runs go where the first run or break was; without any, before the end-of-paragraph
  // properties, or at the end.
  xmlNode* anchor = nullptr;  // insert before this child; null appends
  if (!content.empty()) {
    for (xmlNode* after = content.front()->next; after != nullptr; after = after->next)
      if (!is_named(after, kDrawingNs, "r") && !is_named(after, kDrawingNs, "br")) {
        anchor = after;
        break;
      }
  } else {
    anchor = first_child_named(paragraph, "endParaRPr");
  }
  xmlNode* properties = template_run ? first_child_named(template_run, "rPr") : nullptr;
  xmlNode* kept_properties = properties ? xmlDocCopyNode(properties, paragraph->doc, 1) : nullptr;
  for (xmlNode* node : content) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
  auto insert = [&](xmlNode* node) {
    if (anchor != nullptr) {
      xmlAddPrevSibling(anchor, node);
    } else {
      xmlAddChild(paragraph, node);
    }
  };
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t end = text.find('\n', start);
    if (!first) insert(new_element(paragraph, "br"));
    xmlNode* run = new_element(paragraph, "r");
    if (kept_properties != nullptr)
      xmlAddChild(run, xmlDocCopyNode(kept_properties, paragraph->doc, 1));
    xmlNode* element = xmlAddChild(run, new_element(paragraph, "t"));
    set_text(element,
             text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    set_preserve(element);
    insert(run);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (kept_properties != nullptr) xmlFreeNode(kept_properties);
}

void preflight_docx_rewrite(xmlNode* root, PartRewrite& rewrite) {
  const std::string container = docx_container(rewrite.part);
  Projection projection(root, rewrite);
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    rewrite.poll();
    const auto text =
        rewrite.translations.lookup("docx:" + container + ":p/" + std::to_string(index));
    if (!text) return;
    const WordRuns runs = word_runs(paragraph);
    // Every tab or break the translation takes over opens one more text element after it.
    const std::int64_t structure =
        (runs.texts.empty() ? kWordNewRunStructure : kWordKeptStructure) +
        static_cast<std::int64_t>(runs.tabs.size() + runs.breaks.size()) * kWordTextStructure;
    projection.add(xml_escaped_upper_bytes(*text, false) + structure - texts_bytes(runs.texts));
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
            const auto text = rewrite.translations.lookup(
                "pptx:" + container + ":property/" + property + "/" + std::to_string(position));
            if (text)
              projection.add(xml_escaped_upper_bytes(*text, false) -
                             utf8_text_bytes(own_text(node)));
          });
    } else if (is_pptx_comment_part(part)) {
      walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
        rewrite.poll();
        const auto text = rewrite.translations.lookup("pptx:" + container + ":comment/" +
                                                      std::to_string(position));
        if (text)
          projection.add(xml_escaped_upper_bytes(*text, false) - utf8_text_bytes(own_text(node)));
      });
    } else {
      walk_paragraphs(root, kDrawingNs, [&](xmlNode* paragraph, std::int64_t index) {
        rewrite.poll();
        const auto text =
            rewrite.translations.lookup("pptx:" + container + ":p/" + std::to_string(index));
        if (!text) return;
        const std::vector<xmlNode*> content = drawing_content(paragraph);
        std::int64_t properties_bytes = 0;
        std::int64_t removed = 0;
        bool have_template = false;
        for (xmlNode* node : content) {
          if (!have_template && is_named(node, kDrawingNs, "r")) {
            have_template = true;
            if (xmlNode* properties = first_child_named(node, "rPr"))
              properties_bytes = serialized_element_size(properties, limit, part);
          }
          removed += texts_bytes(descendants(
              node, [](xmlNode* element) { return is_named(element, kDrawingNs, "t"); }));
        }
        const std::int64_t lines = std::count(text->begin(), text->end(), '\n') + 1;
        const std::int64_t structure = lines * (kDrawingLineStructure + properties_bytes) +
                                       (lines - 1) * kDrawingBreakStructure;
        projection.add(xml_escaped_upper_bytes(*text, false) + structure - removed);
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
    if (auto text = take(rewrite, unit_id)) {
      replace_docx_paragraph(paragraph, *text);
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
            if (auto text = take(rewrite, unit_id)) {
              set_own_text(node, *text);
            } else {
              report_missing(rewrite, unit_id, own_text(node), false);
            }
          });
    } else if (is_pptx_comment_part(part)) {
      walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
        rewrite.poll();
        const std::string unit_id = "pptx:" + container + ":comment/" + std::to_string(position);
        if (auto text = take(rewrite, unit_id)) {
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
        if (auto text = take(rewrite, unit_id)) {
          replace_pptx_paragraph(paragraph, *text);
        } else {
          report_missing(rewrite, unit_id, pptx_paragraph_text(paragraph), diagram);
        }
      });
    }
  }
  report_missing_alt_texts(missing_alt_texts, rewrite);
}

}  // namespace pavix::office
