/*
 * Counts characters as text arrives in pieces: add() folds white space on the way, its state
 * carrying over from one piece to the next, and end_run() moves a run that had other characters
 * into the totals. Text of a run still open is not in count().
 */
#include "html/unoffered_text.hpp"

#include <algorithm>
#include <array>

#include "pavix/text/interpreter_space.hpp"

namespace pavix::html {
namespace {

constexpr std::array<std::string_view, 9> kHiddenTags = {
    "head", "title", "script", "style", "template", "noscript", "noframes", "noembed", "iframe"};

bool continues_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void UnofferedText::add(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // ASCII white space: tab to carriage return, the four separators, the space.
    const std::size_t space =
        byte < 0x80 ? ((byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x20))
                    : text::interpreter_space_length_at(text, at);
    if (space != 0) {
      // White space is only remembered here and counted when another character follows, so a run's
      // outer space costs nothing: " a  b " gives 3.
      space_ = characters_ > 0;
      at += space;
      continue;
    }
    if (space_) ++characters_;
    space_ = false;
    ++characters_;
    for (++at; at < text.size() && continues_character(text[at]);) ++at;
  }
}

void UnofferedText::end_run() {
  if (characters_ > 0) {
    count_.characters += characters_;
    ++count_.runs;
  }
  characters_ = 0;
  space_ = false;
}

bool hides_text(std::string_view tag) {
  return std::find(kHiddenTags.begin(), kHiddenTags.end(), tag) != kHiddenTags.end();
}

}  // namespace pavix::html
