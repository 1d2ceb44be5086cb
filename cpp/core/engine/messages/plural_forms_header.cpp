#include "messages/plural_forms_header.hpp"

#include <cstddef>

#include "pavix/text/interpreter_space.hpp"

namespace pavix::messages {
namespace {

constexpr size_t npos = std::string_view::npos;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Every scan below moves forward only and never passes a ";" it has not stopped at, except
// for the memoised searches of `PluralFinder`, so reading a header is linear in its length.
class HeaderText {
 public:
  explicit HeaderText(std::string_view text) : text_(text) {}

  size_t size() const { return text_.size(); }
  char at(size_t pos) const { return text_[pos]; }
  std::string_view slice(size_t begin, size_t end) const {
    return text_.substr(begin, end - begin);
  }

  // The byte length of the white-space character at `pos`, 0 for none; ASCII decided here.
  size_t space_length_at(size_t pos) const {
    if (pos >= text_.size()) return 0;
    const auto c = static_cast<unsigned char>(text_[pos]);
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
    return text::interpreter_space_length_at(text_, pos);
  }
  size_t skip_space(size_t pos) const {
    while (size_t length = space_length_at(pos)) pos += length;
    return pos;
  }
  bool word_at(size_t pos, std::string_view word) const {
    return text_.substr(pos, word.size()) == word;
  }
  // "name =" after white space at `pos`; the position after "=", or npos.
  size_t assignment(size_t pos, std::string_view name) const {
    pos = skip_space(pos);
    if (!word_at(pos, name)) return npos;
    pos = skip_space(pos + name.size());
    return word_at(pos, "=") ? pos + 1 : npos;
  }
  // Whether the white space from `pos` holds a line feed or reaches the end of the text.
  bool line_ends_after(size_t pos) const {
    while (size_t length = space_length_at(pos)) {
      if (text_[pos] == '\n') return true;
      pos += length;
    }
    return pos == text_.size();
  }
  // The start of every setting: the start of the text and each place after a ";", in order.
  template <class Try>
  bool each_setting_start(Try&& attempt) const {
    if (attempt(size_t{0})) return true;
    for (size_t pos = text_.find(';'); pos != npos; pos = text_.find(';', pos + 1))
      if (attempt(pos + 1)) return true;
    return false;
  }
  size_t last_setting_start() const {
    const size_t semicolon = text_.rfind(';');
    return semicolon == npos ? 0 : semicolon + 1;
  }

 private:
  std::string_view text_;
};

std::optional<std::string_view> find_nplurals(const HeaderText& text) {
  std::optional<std::string_view> digits;
  text.each_setting_start([&](size_t pos) {
    size_t at = text.assignment(pos, "nplurals");
    if (at == npos) return false;
    at = text.skip_space(at);
    size_t end = at;
    while (end < text.size() && is_digit(text.at(end))) ++end;
    if (end == at || !text.word_at(text.skip_space(end), ";")) return false;
    digits = text.slice(at, end);
    return true;
  });
  return digits;
}

// Answers "the first place at or after p where a terminating ';' follows" for the
// increasing start positions of successive plural settings, remembering what earlier
// questions scanned so that no part of the text is scanned twice.
class TerminatorFinder {
 public:
  explicit TerminatorFinder(const HeaderText& text) : text_(text) {}

  // The first end e >= from with e <= limit (limit: a line feed or the end of the text)
  // such that white space, ";" and then only white space up to a line feed or the end of
  // the text follow e; npos when there is none. `from` never decreases between calls.
  size_t first_end(size_t from, size_t limit) {
    // An end found before lies within the limit of the search that found it, which is the
    // limit of every later search reaching back to it (the same line).
    if (found_ != npos && found_ >= from) return found_;
    if (scanned_to_ != npos && from <= scanned_to_ && limit <= scanned_to_) return npos;
    size_t pos = from;
    while (pos < text_.size() && is_continuation(text_.at(pos))) ++pos;
    while (pos <= limit) {
      if (size_t run_end = text_.skip_space(pos); run_end != pos) {
        // Every end inside a white-space run has the same character after the run.
        if (terminated_by(run_end)) return remember(pos);
        pos = run_end;
        continue;
      }
      if (terminated_by(pos)) return remember(pos);
      if (pos == text_.size()) break;
      ++pos;
      while (pos < text_.size() && is_continuation(text_.at(pos))) ++pos;
    }
    scanned_to_ = limit;
    return npos;
  }

 private:
  bool terminated_by(size_t pos) const {
    return pos < text_.size() && text_.at(pos) == ';' && text_.line_ends_after(pos + 1);
  }
  size_t remember(size_t end) {
    found_ = end;
    return end;
  }

  const HeaderText& text_;
  size_t found_ = npos;       // the last end found
  size_t scanned_to_ = npos;  // the limit of the last search that found nothing
};

// The end of the line that `pos` is on (its line feed or the end of the text), remembered
// across increasing positions.
class LineEnds {
 public:
  explicit LineEnds(const HeaderText& text) : text_(text) {}
  size_t after(size_t pos) {
    if (known_ == npos || known_ < pos) {
      known_ = pos;
      while (known_ < text_.size() && text_.at(known_) != '\n') ++known_;
    }
    return known_;
  }

 private:
  const HeaderText& text_;
  size_t known_ = npos;
};

// The shortest run of characters on one line after "plural =" that a terminating ";"
// follows; leading white space is left out of it unless nothing else would do.
std::optional<std::string_view> find_terminated_plural(const HeaderText& text) {
  std::optional<std::string_view> found;
  TerminatorFinder terminators(text);
  LineEnds lines(text);
  text.each_setting_start([&](size_t pos) {
    const size_t after_equals = text.assignment(pos, "plural");
    if (after_equals == npos) return false;
    const size_t start = text.skip_space(after_equals);
    if (start < text.size()) {
      const size_t line_end = lines.after(start);
      const size_t end = terminators.first_end(start + 1, line_end);
      if (end != npos) {
        found = text.slice(start, end);
        return true;
      }
    }
    // Only white space before the ";": it stands as the expression when one of its
    // characters is no line feed, as the lazy capture would take it.
    if (start == after_equals || start >= text.size() || text.at(start) != ';' ||
        !text.line_ends_after(start + 1))
      return false;
    for (size_t k = after_equals; k < start; ++k)
      if (text.at(k) != '\n') {
        found = text.slice(after_equals, start);
        return true;
      }
    return false;
  });
  return found;
}

// The last setting, when it is a plural expression running to the end of the text on one
// line without a final ";".
std::optional<std::string_view> find_unterminated_plural(const HeaderText& text) {
  const size_t after_equals = text.assignment(text.last_setting_start(), "plural");
  if (after_equals == npos) return std::nullopt;
  const std::string_view expression =
      text::strip_interpreter_space(text.slice(after_equals, text.size()));
  if (expression.empty() || expression.find('\n') != npos) return std::nullopt;
  return expression;
}

}  // namespace

PluralFormsSettings find_plural_forms_settings(std::string_view header) {
  const HeaderText text(header);
  PluralFormsSettings settings;
  settings.nplurals = find_nplurals(text);
  settings.expression = find_terminated_plural(text);
  if (!settings.expression) settings.expression = find_unterminated_plural(text);
  return settings;
}

}  // namespace pavix::messages
