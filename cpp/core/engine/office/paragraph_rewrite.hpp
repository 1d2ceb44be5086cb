// Putting one translation into one paragraph: its text where the paragraph's text was read
// from, each of its fields whole where the translation's code stands, and each link around
// the words the translation puts between its two codes. The translation's codes are checked
// first (part_rewrite.cpp): each of the paragraph's codes stands once, a link closes after it
// opens and around no other link.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "office/translation_spool.hpp"
#include "office/word_content.hpp"

namespace pavix::office {

// A link of a Word paragraph: the sibling nodes moved with it (a hyperlink element, or a
// hyperlink field from its begin mark to its end mark), where the runs of its words go when it
// has no text element of its own, and its first text element with the run properties the
// words take.
struct WordLink {
  xmlNode* first = nullptr;
  xmlNode* last = nullptr;
  xmlNode* words_parent = nullptr;
  xmlNode* words_after = nullptr;  // none: the words go first in `words_parent`
  xmlNode* text = nullptr;
  xmlNode* properties = nullptr;
};

// One code of a Word paragraph as the nodes it stands for: a field (`first` to `last`), or an
// end of the link `link`.
struct WordCode {
  WordContent kind = WordContent::kField;
  xmlNode* first = nullptr;
  xmlNode* last = nullptr;
  std::size_t link = 0;
};

// The elements the reader took the paragraph's text from, and only those: text of a nested
// paragraph (a text box) or of foreign markup belongs to another unit or none. `top_text` is
// the first text element outside every link, `first_content` the first element the walk met.
struct WordRuns {
  std::vector<xmlNode*> texts;
  std::vector<xmlNode*> tabs;
  std::vector<xmlNode*> breaks;
  std::vector<WordCode> codes;  // in the order of the paragraph's code ids
  std::vector<WordLink> links;
  xmlNode* top_text = nullptr;
  xmlNode* first_content = nullptr;
};

WordRuns word_runs(xmlNode* paragraph);

// The runs, breaks and fields of a DrawingML paragraph: the children a translation replaces.
std::vector<xmlNode*> drawing_content(xmlNode* paragraph);

// The first child of `parent` named `name` in namespace `uri`, or none.
xmlNode* first_child_named(xmlNode* parent, std::string_view name,
                           std::string_view uri = kDrawingNs);

// A new text node holding `text`.
xmlNode* new_text(xmlDoc* document, const std::string& text);

// Puts a translation into one paragraph (see the definitions for what survives of its runs);
// its codes are the paragraph's, checked.
void replace_docx_paragraph(xmlNode* paragraph, const Translation& translation);
void replace_pptx_paragraph(xmlNode* paragraph, const Translation& translation);

}  // namespace pavix::office
