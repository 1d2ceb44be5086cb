#include "html/markup_mend.hpp"

#include <cstring>

#include "pavix/common/errors.hpp"
#include "pavix/text/limits.hpp"

namespace pavix::html {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `<!DOCTYPE name>` for the held declaration (from "<!" to its ">", or to the page's end):
// its name alone matters to the parser, and anything unusual in it becomes "html".
std::string doctype_of(std::string_view held) {
  std::size_t at = 9;  // "<!doctype"
  while (at < held.size() && is_space(held[at])) ++at;
  std::string name;
  while (at < held.size() && !is_space(held[at]) && held[at] != '>') name += lower(held[at++]);
  bool plain = !name.empty();
  for (const char c : name) {
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  }
  return "<!DOCTYPE " + (plain ? name : std::string("html")) + ">";
}

// HTML elements whose "/>" browsers ignore: the element stays open (libxml2 would end it).
bool ignores_self_closing(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "a",        "abbr",   "address", "article", "aside", "b",        "blockquote",
      "body",     "button", "caption", "cite",    "code",  "dd",       "details",
      "dfn",      "div",    "dl",      "dt",      "em",    "fieldset", "figcaption",
      "figure",   "footer", "form",    "h1",      "h2",    "h3",       "h4",
      "h5",       "h6",     "head",    "header",  "html",  "i",        "iframe",
      "kbd",      "label",  "legend",  "li",      "main",  "mark",     "nav",
      "noscript", "ol",     "option",  "p",       "pre",   "q",        "s",
      "samp",     "script", "section", "select",  "small", "span",     "strong",
      "style",    "sub",    "summary", "sup",     "table", "tbody",    "td",
      "textarea", "tfoot",  "th",      "thead",   "title", "tr",       "u",
      "ul",       "var"};
  for (const std::string_view known : kNames) {
    if (known == name) return true;
  }
  return false;
}

// A comment holding the text of a declaration that is none ("<!x>", "</1>").
std::string comment_of(std::string_view held) {
  std::string_view body = held.substr(2);
  if (!body.empty() && body.back() == '>') body.remove_suffix(1);
  return "<!--" + std::string(body) + "-->";
}

}  // namespace

MarkupMend::MarkupMend(std::string label) : label_(std::move(label)) {}

std::string MarkupMend::mend(std::string_view text, bool last) {
  for (std::size_t at = 0; at < text.size();) {
    // Runs that no state change can stop go on (or are held) at once.
    const std::size_t run = plain_run(text.substr(at));
    if (run > 0) {
      const std::string_view plain = text.substr(at, run);
      if (state_ == State::double_quoted || state_ == State::single_quoted ||
          state_ == State::doctype || state_ == State::bogus_comment) {
        held_.append(plain);
      } else {
        out_.append(plain);
      }
      dashes_ = 0;
      at += run;
      if (at == text.size()) break;
    }
    step(text[at++]);
  }
  if (last) finish();
  std::string ready = std::move(out_);
  out_.clear();
  return ready;
}

std::size_t MarkupMend::plain_run(std::string_view text) const {
  std::string_view stops;
  switch (state_) {
    case State::data:
      stops = "<";
      break;
    case State::raw_text:
      if (raw_match_ != 0) return 0;
      stops = "<";
      break;
    case State::double_quoted:
      stops = "\"";
      break;
    case State::single_quoted:
      stops = "'";
      break;
    case State::comment:
      stops = "->";
      break;
    case State::doctype:
    case State::bogus_comment:
    case State::instruction:
      stops = ">";
      break;
    default:
      return 0;
  }
  const std::size_t found = text.find_first_of(stops);
  return found == std::string_view::npos ? text.size() : found;
}

void MarkupMend::release(std::string_view replacement, State next) {
  out_.append(replacement);
  held_.clear();
  state_ = next;
}

void MarkupMend::release_as_is(State next) {
  out_.append(held_);
  held_.clear();
  state_ = next;
}

void MarkupMend::start_attribute() {
  if (!end_tag_ && ++attributes_ > text::kMaxXmlAttributesPerElement) {
    throw ValueError("HTML page has an element with more than " +
                     std::to_string(text::kMaxXmlAttributesPerElement) + " attributes: " + label_);
  }
}

void MarkupMend::end_tag() {
  if (state_ == State::self_closing && !end_tag_ && ignores_self_closing(name_)) {
    held_.erase(held_.size() - 2, 1);
  }
  const bool raw = !end_tag_ && (name_ == "script" || name_ == "style");
  release_as_is(raw ? State::raw_text : State::data);
  if (raw) {
    raw_name_ = "</" + name_;
    raw_match_ = 0;
  }
}

void MarkupMend::step(char c) {
  switch (state_) {
    case State::data:
      if (c == '<') {
        held_ = "<";
        state_ = State::tag_open;
      } else {
        out_ += c;
      }
      return;
    case State::raw_text:
      out_ += c;
      if (lower(c) == raw_name_[raw_match_]) {
        if (++raw_match_ == raw_name_.size()) {
          // The end tag's name has gone on already; the rest of it is held like any tag.
          name_ = raw_name_.substr(2);
          end_tag_ = true;
          state_ = State::tag_name;
        }
      } else {
        raw_match_ = c == '<' ? 1 : 0;
      }
      return;
    case State::instruction:
      out_ += c;
      if (c == '>') state_ = State::data;
      return;
    case State::comment:
      out_ += c;
      if (c == '>' && dashes_ >= 2) state_ = State::data;
      dashes_ = c == '-' ? dashes_ + 1 : 0;
      return;
    default:
      break;
  }
  held_ += c;
  switch (state_) {
    case State::tag_open:
      if (c == '!') {
        name_.clear();
        state_ = State::declaration;
      } else if (c == '/') {
        state_ = State::end_tag_open;
      } else if (is_letter(c)) {
        name_.assign(1, lower(c));
        end_tag_ = false;
        attributes_ = 0;
        state_ = State::tag_name;
      } else if (c == '?') {
        release_as_is(State::instruction);
      } else {
        // A "<" that starts no markup is text.
        release("&lt;", State::data);
        step(c);
      }
      return;
    case State::end_tag_open:
      if (is_letter(c)) {
        name_.assign(1, lower(c));
        end_tag_ = true;
        state_ = State::tag_name;
      } else if (c == '>') {
        release("", State::data);  // "</>" is nothing
      } else {
        state_ = State::bogus_comment;
      }
      return;
    case State::tag_name:
      if (is_space(c)) {
        state_ = State::before_name;
      } else if (c == '/') {
        state_ = State::self_closing;
      } else if (c == '>') {
        end_tag();
      } else {
        name_ += lower(c);
      }
      return;
    case State::before_name:
    case State::after_name:
      if (is_space(c)) return;
      if (c == '/') {
        state_ = State::self_closing;
      } else if (c == '>') {
        end_tag();
      } else if (c == '=' && state_ == State::after_name) {
        state_ = State::before_value;
      } else {
        start_attribute();
        state_ = State::attribute_name;
      }
      return;
    case State::attribute_name:
      if (is_space(c)) {
        state_ = State::after_name;
      } else if (c == '/') {
        state_ = State::self_closing;
      } else if (c == '=') {
        state_ = State::before_value;
      } else if (c == '>') {
        end_tag();
      }
      return;
    case State::before_value:
      if (is_space(c)) return;
      if (c == '"') {
        state_ = State::double_quoted;
      } else if (c == '\'') {
        state_ = State::single_quoted;
      } else if (c == '>') {
        end_tag();
      } else {
        state_ = State::unquoted;
      }
      return;
    case State::double_quoted:
    case State::single_quoted:
      if (c == (state_ == State::double_quoted ? '"' : '\'')) state_ = State::after_quoted;
      return;
    case State::unquoted:
      if (is_space(c)) {
        state_ = State::before_name;
      } else if (c == '>') {
        end_tag();
      }
      return;
    case State::after_quoted:
    case State::self_closing:
      if (c == '>') {
        end_tag();
      } else if (is_space(c)) {
        state_ = State::before_name;
      } else if (c == '/') {
        state_ = State::self_closing;
      } else {
        held_.pop_back();
        state_ = State::before_name;
        step(c);
      }
      return;
    case State::declaration: {
      name_ += lower(c);
      static constexpr std::string_view kDoctype = "doctype";
      if (name_ == "--") {
        dashes_ = 0;
        state_ = State::comment_start;
      } else if (name_ == "-" || kDoctype.substr(0, name_.size()) == name_) {
        if (name_.size() == kDoctype.size()) state_ = State::doctype;
      } else if (c == '>') {
        release(comment_of(held_), State::data);
      } else {
        state_ = State::bogus_comment;
      }
      return;
    }
    case State::comment_start:
      // "<!-->" and "<!--->" are whole comments.
      if (c == '-' && dashes_ == 0) {
        dashes_ = 1;
      } else if (c == '>') {
        release("<!---->", State::data);
      } else {
        release_as_is(State::comment);
        dashes_ = c == '-' ? 2 : 0;
      }
      return;
    case State::doctype:
      if (c == '>') release(doctype_of(held_), State::data);
      return;
    case State::bogus_comment:
      if (c == '>') release(comment_of(held_), State::data);
      return;
    default:
      return;
  }
}

void MarkupMend::finish() {
  switch (state_) {
    case State::tag_open:
    case State::end_tag_open:
      // A lone "<" or "</" at the end is text.
      out_ += "&lt;";
      out_.append(held_.substr(1));
      break;
    case State::tag_name:
    case State::before_name:
    case State::attribute_name:
    case State::after_name:
    case State::before_value:
    case State::double_quoted:
    case State::single_quoted:
    case State::unquoted:
    case State::after_quoted:
    case State::self_closing:
      // An unfinished tag is dropped, unless the end tag of a script already went on.
      if (held_.empty() || held_.front() != '<') out_ += ">";
      break;
    case State::declaration:
    case State::bogus_comment:
      out_ += comment_of(held_);
      break;
    case State::comment_start:
      out_ += "<!---->";
      break;
    case State::comment:
      out_ += "-->";
      break;
    case State::doctype:
      out_ += doctype_of(held_);
      break;
    case State::instruction:
      out_ += ">";
      break;
    case State::data:
    case State::raw_text:
      break;
  }
  held_.clear();
  state_ = State::data;
}

}  // namespace pavix::html
