/*
 * Builds the markup text of comments and processing instructions from their parsed parts, using
 * one plain substitution helper and keeping no state.
 */
#include "html/kept_markup.hpp"

namespace pavix::html {
namespace {

// `from` must not be empty, or the search would never advance. Replaced text is not searched
// again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(from, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, found - at));
    out.append(to);
    at = found + from.size();
  }
}

}  // namespace

std::string comment_markup(std::string_view body) {
  std::string kept = replace_all(body, "--", "- -");
  if (!kept.empty() && kept.back() == '-') kept += ' ';
  return "<!--" + kept + "-->";
}

std::string instruction_markup(std::string_view target, std::string_view data) {
  std::string markup = "<?" + replace_all(target, ">", "&gt;");
  // Empty data adds no space after the target.
  if (!data.empty()) markup += " " + replace_all(data, ">", "&gt;");
  return markup + ">";
}

}  // namespace pavix::html
