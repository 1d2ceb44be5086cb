/*
 * Rewrites HTML piece by piece, so that libxml2 builds from it a tree closer to the one browsers
 * build. mend hands stretches without significant characters on in bulk through plain_run and
 * gives the others to step, a state machine over single characters. Text that may still need
 * changing waits in `held_` until its end is known, then release or release_as_is moves it to
 * `out_` and sets the next state. Since state, held text and counters are members, a tag or
 * reference may be split between two calls; one object therefore serves one page, its pieces in
 * order, and the call with `last` set closes what is still open.
 */
#include "html/markup_mend.hpp"

#include <algorithm>
#include <cstring>

#include "html/element_units.hpp"
#include "pavix/common/error_table.hpp"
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

// Folds ASCII letters only, so the bytes of a multi-byte character in a name stay as they are.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `<!DOCTYPE name>` for the held declaration (from "<!" to its ">", or to the page's end):
// its name alone matters to the parser, and anything unusual in it becomes "html".
std::string doctype_of(std::string_view held) {
  // The doctype state is entered once "<!doctype" has been matched, so at least nine characters
  // are held. "<!doctype HTML PUBLIC ...>" gives the name "html" and loses the rest; "<!doctype>"
  // gives an empty name and so "html" too.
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

// The character references browsers read without a ";", and their code points.
struct LegacyReference {
  // Without "&" and ";", and case-sensitive: "ETH" and "eth" are different characters.
  std::string_view name;
  int code;
};
constexpr LegacyReference kLegacyReferences[] = {
    {"AElig", 198},  {"AMP", 38},     {"Aacute", 193}, {"Acirc", 194},  {"Agrave", 192},
    {"Aring", 197},  {"Atilde", 195}, {"Auml", 196},   {"COPY", 169},   {"Ccedil", 199},
    {"ETH", 208},    {"Eacute", 201}, {"Ecirc", 202},  {"Egrave", 200}, {"Euml", 203},
    {"GT", 62},      {"Iacute", 205}, {"Icirc", 206},  {"Igrave", 204}, {"Iuml", 207},
    {"LT", 60},      {"Ntilde", 209}, {"Oacute", 211}, {"Ocirc", 212},  {"Ograve", 210},
    {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214},   {"QUOT", 34},    {"REG", 174},
    {"THORN", 222},  {"Uacute", 218}, {"Ucirc", 219},  {"Ugrave", 217}, {"Uuml", 220},
    {"Yacute", 221}, {"aacute", 225}, {"acirc", 226},  {"acute", 180},  {"aelig", 230},
    {"agrave", 224}, {"amp", 38},     {"aring", 229},  {"atilde", 227}, {"auml", 228},
    {"brvbar", 166}, {"ccedil", 231}, {"cedil", 184},  {"cent", 162},   {"copy", 169},
    {"curren", 164}, {"deg", 176},    {"divide", 247}, {"eacute", 233}, {"ecirc", 234},
    {"egrave", 232}, {"eth", 240},    {"euml", 235},   {"frac12", 189}, {"frac14", 188},
    {"frac34", 190}, {"gt", 62},      {"iacute", 237}, {"icirc", 238},  {"iexcl", 161},
    {"igrave", 236}, {"iquest", 191}, {"iuml", 239},   {"laquo", 171},  {"lt", 60},
    {"macr", 175},   {"micro", 181},  {"middot", 183}, {"nbsp", 160},   {"not", 172},
    {"ntilde", 241}, {"oacute", 243}, {"ocirc", 244},  {"ograve", 242}, {"ordf", 170},
    {"ordm", 186},   {"oslash", 248}, {"otilde", 245}, {"ouml", 246},   {"para", 182},
    {"plusmn", 177}, {"pound", 163},  {"quot", 34},    {"raquo", 187},  {"reg", 174},
    {"sect", 167},   {"shy", 173},    {"sup1", 185},   {"sup2", 178},   {"sup3", 179},
    {"szlig", 223},  {"thorn", 254},  {"times", 215},  {"uacute", 250}, {"ucirc", 251},
    {"ugrave", 249}, {"uml", 168},    {"uuml", 252},   {"yacute", 253}, {"yen", 165},
    {"yuml", 255}};

// Code points of windows-1252 for the numbers 128 to 159, which browsers read so.
constexpr int kWindows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Longest reference name the mending looks at.
constexpr std::size_t kMaxReferenceLength = 40;

bool is_alphanumeric(char c) {
  return is_letter(c) || (c >= '0' && c <= '9');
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
  // The names are compared as they stand, so the caller passes a lower-cased one. An element not
  // listed keeps its "/>".
  for (const std::string_view known : kNames) {
    if (known == name) return true;
  }
  return false;
}

// A comment holding the text of a declaration that is none ("<!x>", "</1>").
std::string comment_of(std::string_view held) {
  // Drops the two opening characters, "<!" or "</", which the callers' states guarantee. The ">"
  // is removed only if present, because finish passes text that the page's end cut off: "<!x>" and
  // "<!x" both become "<!--x-->".
  std::string_view body = held.substr(2);
  if (!body.empty() && body.back() == '>') body.remove_suffix(1);
  return "<!--" + std::string(body) + "-->";
}

}  // namespace

MarkupMend::MarkupMend(std::string label) : label_(std::move(label)) {}

// Returns the text that is final so far, which may be less than was passed in or even empty, as an
// unfinished tag or reference stays in `held_` for the next call.
std::string MarkupMend::mend(std::string_view text, bool last) {
  for (std::size_t at = 0; at < text.size();) {
    // Runs that no state change can stop go on (or are held) at once.
    const std::size_t run = plain_run(text.substr(at));
    if (run > 0) {
      const std::string_view plain = text.substr(at, run);
      // In these states the tag, doctype or comment is judged or rewritten as a whole at its end,
      // so its text is held; in the other states with runs the text is already final.
      if (state_ == State::double_quoted || state_ == State::single_quoted ||
          state_ == State::doctype || state_ == State::bogus_comment) {
        held_.append(plain);
      } else {
        out_.append(plain);
      }
      // A run in a comment holds no "-", so it breaks any row of dashes counted before it. Without
      // the reset, "-- a>" would end the comment.
      dashes_ = 0;
      at += run;
      if (at == text.size()) break;
    }
    step(text[at++]);
  }
  if (last) finish();
  // A moved-from string has an unspecified value, hence the explicit clear before the next piece.
  std::string ready = std::move(out_);
  out_.clear();
  return ready;
}

// Gives the length of the leading part of `text` in which step would find nothing to react to, or
// 0 when the state needs each character. The stop characters must match those step tests in the
// same state; one left out here would be passed over unseen.
std::size_t MarkupMend::plain_run(std::string_view text) const {
  std::string_view stops;
  switch (state_) {
    case State::data:
      stops = "<&";
      break;
    case State::raw_text:
      // Part of an end tag such as "</scr" has been matched, so the next characters must go
      // through step to continue or break the match.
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

// The replacement is copied out before `held_` is cleared, so it may be built from the held text.
// Views into `held_` that a caller keeps are no longer valid afterwards.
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
  // Attributes of an end tag are not counted. Otherwise the limit itself is allowed and the next
  // attribute raises the error, while the tag is still being read, which bounds the attributes
  // held for it.
  if (!end_tag_ && ++attributes_ > text::kMaxXmlAttributesPerElement) {
    throw_error(ErrorCode::html_too_many_attributes, text::kMaxXmlAttributesPerElement, label_);
  }
}

// Expects `held_` to be "&" and the reference text, with a final ";" exactly when `closed` is set,
// and leaves the machine in the data state on each path. Attribute values do not come here: their
// "&" stays in the held tag unchanged.
void MarkupMend::end_reference(bool closed) {
  const std::string_view name = std::string_view(held_).substr(1, held_.size() - 1 - closed);
  if (!name.empty() && name[0] == '#') {
    // A number, decimal or hexadecimal, ";" or not.
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    long value = 0;
    std::size_t used = 0;
    for (; used < digits.size(); ++used) {
      const char c = digits[used];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      // The cap keeps a long row of digits from overflowing, and 0x110000 is still beyond the last
      // code point, so the range test below catches it.
      value = std::min<long>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (used == 0) {
      // "&#" without a digit is text.
      release("&amp;" + held_.substr(1), State::data);
      return;
    }
    // "&#150;" is 0x96, index 22 of the table, and becomes "&#8211;", the en dash 0x2013.
    if (value >= 0x80 && value <= 0x9F) value = kWindows1252High[value - 0x80];
    // Zero, surrogates and numbers past Unicode's end become the replacement character U+FFFD.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
    // A copy, because `digits` looks into `held_`, which release clears.
    std::string rest(digits.substr(used));
    release("&#" + std::to_string(value) + ";", State::data);
    out_.append(rest);
    // With text between the digits and the ";", the ";" was no terminator and is put back as text:
    // "&#65x;" becomes "&#65;x;".
    if (closed && !rest.empty()) out_ += ';';
    return;
  }
  // The longest legacy name the text starts with (with a ";", only the whole name: any other
  // name is left to the parser's own table).
  const LegacyReference* best = nullptr;
  for (const LegacyReference& reference : kLegacyReferences) {
    if ((closed ? name == reference.name
                : name.substr(0, reference.name.size()) == reference.name) &&
        (!best || reference.name.size() > best->name.size())) {
      best = &reference;
    }
  }
  if (!best) {
    release_as_is(State::data);
    return;
  }
  // Copied before release for the same reason as above: `name` is a view of the held text.
  const std::string rest(name.substr(best->name.size()));
  release("&#" + std::to_string(best->code) + ";", State::data);
  out_.append(rest);
}

// Runs when step has just appended the ">" of a tag, so `held_` ends with it. The rewrites of
// `held_` come first, then the cases that replace or drop the tag, and last the choice of the next
// state.
void MarkupMend::end_tag() {
  if (state_ == State::self_closing && !end_tag_ && ignores_self_closing(name_)) {
    // In this state the "/" stands directly before the ">", so removing the second to last
    // character turns "<div/>" into "<div>".
    held_.erase(held_.size() - 2, 1);
  }
  // libxml2's element table predates HTML5: it reads "<wbr>", "<embed>" or "<source>" as an
  // element that holds what follows. Written "<wbr />", each ends where it starts (the space
  // keeps an unquoted value's last character its own).
  if (state_ != State::self_closing && !end_tag_ && is_void_tag(name_)) {
    held_.insert(held_.size() - 1, " /");
  }
  // "</br>" is a line break to browsers; libxml2 would drop it.
  if (end_tag_ && name_ == "br") {
    release("<br />", State::data);
    return;
  }
  if (name_ == "table") {
    if (!end_tag_) {
      ++open_tables_;
    } else if (open_tables_ > 0) {
      // An end tag without an open table is not counted, so the number cannot fall below zero and
      // a later table still lets its columns through.
      --open_tables_;
    }
  }
  // Browsers drop a column outside any table; libxml2 would end the paragraph it stands in.
  if (!end_tag_ && name_ == "col" && open_tables_ == 0) {
    release("", State::data);
    return;
  }
  // Script and style content is not markup, so "<" and "&" in it must not be mended. Their "/>"
  // was removed above, so "<script/>" opens raw text too.
  const bool raw = !end_tag_ && (name_ == "script" || name_ == "style");
  release_as_is(raw ? State::raw_text : State::data);
  if (raw) {
    // The text whose match ends the raw state, lower-cased because `name_` is.
    raw_name_ = "</" + name_;
    raw_match_ = 0;
  }
}

// Takes one character. The first switch covers the states that send it on directly or collect a
// reference; the second covers those that add it to `held_` first. A character that ends one
// construct and belongs to the next is given to step again after the state has changed.
void MarkupMend::step(char c) {
  switch (state_) {
    case State::data:
      if (c == '<') {
        held_ = "<";
        state_ = State::tag_open;
      } else if (c == '&') {
        held_ = "&";
        state_ = State::reference;
      } else {
        out_ += c;
      }
      return;
    case State::reference:
      if (c == ';') {
        held_ += c;
        // "#" counts only right after "&". The length limit bounds what is held: at 40 characters,
        // the "&" included, the reference ends and the rest is text.
        end_reference(true);
      } else if ((is_alphanumeric(c) || (c == '#' && held_.size() == 1)) &&
                 held_.size() < kMaxReferenceLength) {
        held_ += c;
      } else {
        end_reference(false);
        // end_reference has set the data state, so the ending character is read afresh: in
        // "&amp<b>" the "<" still opens a tag.
        step(c);
      }
      return;
    case State::raw_text:
      // Raw text goes out at once, the start of a possible end tag included, so nothing needs to
      // be held while the match is open.
      out_ += c;
      if (lower(c) == raw_name_[raw_match_]) {
        if (++raw_match_ == raw_name_.size()) {
          // The end tag's name has gone on already; the rest of it is held like any tag.
          name_ = raw_name_.substr(2);
          end_tag_ = true;
          state_ = State::tag_name;
        }
      } else {
        // Only "<" can begin a match, so it restarts at 1 and anything else at 0. In "<</script>"
        // the second "<" breaks the first match and starts the one that succeeds.
        raw_match_ = c == '<' ? 1 : 0;
      }
      return;
    case State::instruction:
      out_ += c;
      if (c == '>') state_ = State::data;
      return;
    case State::comment:
      out_ += c;
      // Tested before the count is updated, so `dashes_` is the row of dashes right before this
      // ">"; two or more end the comment.
      if (c == '>' && dashes_ >= 2) state_ = State::data;
      dashes_ = c == '-' ? dashes_ + 1 : 0;
      return;
    default:
      break;
  }
  // Added before the tests below, so that end_tag, comment_of and doctype_of receive the text with
  // its closing ">".
  held_ += c;
  switch (state_) {
    case State::tag_open:
      if (c == '!') {
        // The declaration state collects the characters after "<!" in `name_`, so a name left from
        // an earlier tag must go.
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
        // The character behind the "<" was dropped with `held_`, so it is processed again as data:
        // "a < b" becomes "a &lt; b".
        step(c);
      }
      return;
    case State::end_tag_open:
      if (is_letter(c)) {
        name_.assign(1, lower(c));
        // `attributes_` needs no reset here, since start_attribute does not count for end tags.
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
        // A "=" belongs to the attribute just named only in after_name; in before_name there is no
        // such attribute, and it starts a name of its own.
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
    // A "/" is part of an unquoted value, so "<img src=a/>" does not count as self-closing and
    // end_tag makes it "<img src=a/ />".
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
        // The character was already added above and step will add it again, so it is taken back
        // first. Read as before_name, the "c" of <a b="1"c> starts a new attribute, and a "/"
        // inside a tag acts as a space.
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
        // A "-" alone leaves the state as it is, waiting for the second; so does each further
        // letter that keeps `name_` a beginning of "doctype", in either case.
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
        // If `dashes_` was 1, this dash is the second after "<!--", so "<!---->" ends at the next
        // character. Otherwise the row is broken and counting starts at 0.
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

// Ends the construct the page broke off in, so the parser receives complete markup. States whose
// text has already gone out get just their closing characters; held text is rewritten or dropped.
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
    case State::reference:
      // No ";" can follow any more, so a final "&copy" is resolved as an unclosed reference.
      end_reference(false);
      break;
    case State::data:
    case State::raw_text:
      break;
  }
  held_.clear();
  state_ = State::data;
}

}  // namespace pavix::html
