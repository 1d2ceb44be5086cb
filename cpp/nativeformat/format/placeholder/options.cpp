/*
 * Turns syntax names and gettext flag strings into the enabled and disabled syntax lists. Names
 * are added first, in the order given; then each flag string is cut into words, and each word the
 * catalogue recognises enables a syntax or moves it to the disabled list. Trial order follows
 * insertion order, so both lists are filled through one helper that skips duplicates.
 */
#include "placeholder/options.hpp"

#include <algorithm>
#include <string_view>

#include "pavix/text/unicode_white_space.hpp"

namespace pavix::placeholder {
namespace {

bool contains(const std::vector<PlaceholderSyntax>& list, PlaceholderSyntax syntax) {
  return std::find(list.begin(), list.end(), syntax) != list.end();
}

void add_once(std::vector<PlaceholderSyntax>& list, PlaceholderSyntax syntax) {
  if (!contains(list, syntax)) list.push_back(syntax);
}

bool is_flag_separator(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}

// One gettext flag word: "no-x" disables x, "x", "possible-x" and "pass-x" enable it.
void apply_flag_piece(std::string_view raw, PlaceholderOptions& options) {
  // Other white space than the separators (a no-break space pasted into a flag line) is
  // trimmed too; a piece of nothing else is skipped.
  std::string piece(text::trim_unicode_white_space(raw));
  if (piece.empty()) return;
  for (char& c : piece) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string_view word = piece;
  if (word.starts_with("no-")) {
    if (auto syntax = gettext_flag_syntax(word.substr(3))) {
      std::erase(options.syntaxes, *syntax);
      add_once(options.disabled_syntaxes, *syntax);
    }
    // Leaves even when the rest is no known syntax, so an unknown "no-" word is ignored and never
    // read as a positive flag.
    return;
  }
  if (word.size() > 8 && word.starts_with("possible-")) {
    word.remove_prefix(9);
  } else if (word.size() > 4 && word.starts_with("pass-")) {
    word.remove_prefix(5);
  }
  if (auto syntax = gettext_flag_syntax(word)) add_once(options.syntaxes, *syntax);
}

}  // namespace

PlaceholderOptions build_placeholder_options(const std::vector<std::string>& syntax_names,
                                             const std::vector<std::string>& gettext_flags,
                                             bool auto_detect) {
  PlaceholderOptions options;
  for (const std::string& name : syntax_names) {
    add_once(options.syntaxes, normalize_syntax_name(name));
  }
  for (const std::string& flags : gettext_flags) {
    std::size_t start = 0;
    // Runs of separators give empty pieces, which are skipped: "a, no-b" yields "a", an empty
    // piece at 2 and "no-b".
    while (start <= flags.size()) {
      std::size_t end = start;
      while (end < flags.size() && !is_flag_separator(flags[end])) ++end;
      if (end > start) {
        apply_flag_piece(std::string_view(flags).substr(start, end - start), options);
      }
      start = end + 1;
    }
  }
  // Settled last, because a "no-" flag can empty the list again.
  options.auto_detect = auto_detect && options.syntaxes.empty();
  return options;
}

}  // namespace pavix::placeholder
