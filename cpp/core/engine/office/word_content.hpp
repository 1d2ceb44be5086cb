// What a WordprocessingML paragraph's text is read from: its text elements, tabs and breaks,
// its fields (inline codes whose instruction and shown result are kept whole) and its links
// (paired codes around their shown words). The reader, the rewriter and the rewrite size
// projection all take a paragraph's content from the one walk here, so a translation lands
// exactly where its source text was read.
#pragma once

#include <libxml/tree.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "office/xml_tree.hpp"

namespace pavix::office {

enum class WordContent { kText, kTab, kBreak, kField, kLinkOpen, kLinkClose };

// One field as the sibling nodes `first` to `last` that hold it: a simple field element, or
// the runs from a complex field's begin mark to its end mark (lifted to the children of the
// nearest element holding both, when they are not siblings).
struct WordField {
  xmlNode* first = nullptr;
  xmlNode* last = nullptr;
  // A hyperlink field (instruction HYPERLINK) whose shown words can be told apart from its
  // instruction: for a simple field its element (the words are its content), for a complex
  // field the node holding the separate mark, a sibling between `first` and `last` (the words
  // are the siblings after it). None for every other field.
  xmlNode* link_words = nullptr;
};

// The fields that begin and end inside the sibling range [`from`, `stop`) and stand in no
// other such field, in document order. A field that runs on past the range (a table of
// contents running into the next paragraph) is none: its marks stay where they are and the
// text of its result is read as text.
std::vector<WordField> docx_fields(xmlNode* from, xmlNode* stop);

// The instruction texts of the sibling nodes `first` to `last`, nested fields' included: the
// instruction of a complex field.
std::string instruction_text(xmlNode* first, xmlNode* last);

namespace detail {

// The range holds a text element with text, a tab, a break or a field.
bool word_range_has_content(xmlNode* from, xmlNode* stop, const std::vector<WordField>& fields);
// The shown words of a hyperlink field, as a sibling range.
struct WordRange {
  xmlNode* from = nullptr;
  xmlNode* stop = nullptr;
};
WordRange link_field_words(const WordField& field);

template <class Visit>
void walk_word_range(xmlNode* from, xmlNode* stop, const std::vector<WordField>& fields,
                     bool in_link, Visit& visit);

// A link of the paragraph: its opening and closing visits around its words. Links do not
// nest: a link inside another is read as the content it holds.
template <class Visit>
void walk_word_link(xmlNode* open_first, xmlNode* open_last, WordRange words,
                    const std::vector<WordField>& fields, xmlNode* close, Visit& visit) {
  visit(open_first, WordContent::kLinkOpen, open_last);
  walk_word_range(words.from, words.stop, fields, true, visit);
  visit(close, WordContent::kLinkClose, close);
}

template <class Visit>
void walk_word_range(xmlNode* from, xmlNode* stop, const std::vector<WordField>& fields,
                     bool in_link, Visit& visit) {
  for (xmlNode* child = from; child != stop; child = child->next) {
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const WordField& each) { return each.first == child; });
    if (field != fields.end()) {
      const WordRange words = link_field_words(*field);
      const std::vector<WordField> inner =
          field->link_words ? docx_fields(words.from, words.stop) : std::vector<WordField>();
      if (!field->link_words || !word_range_has_content(words.from, words.stop, inner)) {
        visit(child, WordContent::kField, field->last);
      } else if (in_link) {
        // A hyperlink field inside a link (a Word hyperlink around a HYPERLINK field): its
        // words are the link's, its marks and instruction stay around them.
        walk_word_range(words.from, words.stop, inner, true, visit);
      } else {
        walk_word_link(child, field->link_words, words, inner, field->last, visit);
      }
      child = field->last;
      continue;
    }
    if (!is_element(child) || !in_namespace(child, kWordNs)) continue;
    const std::string_view name = local_name(child);
    if (name == "p" || name == "pPr") continue;
    if (name == "t") {
      visit(child, WordContent::kText, child);
    } else if (name == "tab") {
      visit(child, WordContent::kTab, child);
    } else if (name == "br" || name == "cr") {
      visit(child, WordContent::kBreak, child);
    } else if (name == "hyperlink" && !in_link &&
               word_range_has_content(child->children, nullptr, fields)) {
      walk_word_link(child, child, {child->children, nullptr}, fields, child, visit);
    } else {
      walk_word_range(child->children, nullptr, fields, in_link, visit);
    }
  }
}

}  // namespace detail

// Visits the content a paragraph's text is made of, in document order, as
// visit(element, kind, last): text elements, tabs of run content, breaks and carriage
// returns (`last` is the element itself); fields (from `element` to `last`); and links, each
// an opening visit, its words' content, and a closing visit. A link is a w:hyperlink element
// (opened and closed at the element itself) or a hyperlink field (opened from its first node
// to the one holding its separate mark or, for a simple field, at its element; closed at its
// last node), and only one whose words hold some content; a hyperlink field inside a link
// is read as the words it shows, its marks staying inside the link. The walk keeps to
// WordprocessingML elements and does not enter a nested paragraph, the paragraph properties
// (tab-stop definitions) or a field, so a text box, an alternate-content block or an equation
// that comes before the paragraph's own runs is not part of its text.
template <class Visit>
void walk_docx_paragraph_content(xmlNode* paragraph, Visit&& visit) {
  const std::vector<WordField> fields = docx_fields(paragraph->children, nullptr);
  detail::walk_word_range(paragraph->children, nullptr, fields, false, visit);
}

// The visible text of a WordprocessingML paragraph (walk_docx_paragraph_content): the text
// of docx_paragraph_content (paragraph_content.hpp), its fields left out and the shown words
// of its links read.
std::string docx_paragraph_text(xmlNode* paragraph);

}  // namespace pavix::office
