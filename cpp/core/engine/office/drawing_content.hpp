// What a DrawingML paragraph's text is read from: the text elements of its runs, its line
// breaks, its fields (slide numbers, dates: inline codes whose text is never read) and its
// links (paired codes around the runs a click on them follows). The reader, the rewriter and
// the rewrite size projection all take a paragraph's content from the one walk here.
#pragma once

#include <libxml/tree.h>

#include <string>

#include "office/xml_tree.hpp"

namespace pavix::office {

enum class DrawingContent { kText, kBreak, kField, kLinkOpen, kLinkClose };

// The relationship a run's click follows (its properties' a:hlinkClick r:id, with the action
// for a link without one); empty for a run that is no link.
std::string drawing_link(const xmlNode* run);

// Visits what a DrawingML paragraph's text is read from, in document order, as
// visit(element, kind): the text elements of its runs, its line breaks and its fields; and
// around each link an opening visit at its first run and a closing visit at its last. A link
// is the runs one after another that follow the same click, and the line breaks between them
// whose properties follow it too. Foreign markup such as an alternate-content equation is not
// read, so it stays as it is and a translation never lands beside text the paragraph still
// shows.
template <class Visit>
void walk_pptx_paragraph_content(xmlNode* paragraph, Visit&& visit) {
  std::string link;  // the click of the link open, empty for none
  xmlNode* last_of_link = nullptr;
  auto close_link = [&] {
    if (link.empty()) return;
    visit(last_of_link, DrawingContent::kLinkClose);
    link.clear();
  };
  for (xmlNode* child = paragraph->children; child != nullptr; child = child->next) {
    const bool run = is_named(child, kDrawingNs, "r");
    const bool line_break = is_named(child, kDrawingNs, "br");
    if (!run && !line_break && !is_named(child, kDrawingNs, "fld")) continue;
    const std::string click = run || line_break ? drawing_link(child) : std::string();
    if (click != link) close_link();
    if (run && !click.empty() && link.empty()) {
      link = click;
      visit(child, DrawingContent::kLinkOpen);
    }
    if (!link.empty()) last_of_link = child;
    if (line_break) {
      visit(child, DrawingContent::kBreak);
    } else if (!run) {
      visit(child, DrawingContent::kField);
    } else {
      for (xmlNode* inner = child->children; inner != nullptr; inner = inner->next)
        if (is_named(inner, kDrawingNs, "t")) visit(inner, DrawingContent::kText);
    }
  }
  close_link();
}

// The text of a DrawingML paragraph (walk_pptx_paragraph_content); empty inside a field.
std::string pptx_paragraph_text(xmlNode* paragraph);

}  // namespace pavix::office
