/*
 * Turns a segment's parts into one string of markup for a destination syntax. Text runs are
 * escaped or copied depending on that syntax; codes go through append_code, which copies a payload
 * already written in the destination syntax and otherwise rebuilds a fragment from the code's
 * fields. The append functions add to the end of a caller's buffer, and several string-returning
 * functions are thin wrappers around them. SegmentRenderer validates the whole segment before the
 * first piece, so pieces can then be rendered one by one without checking references.
 */
#include "types/markup_rendering.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/text/quoted_form.hpp"
#include "pavix/text/xml_escape.hpp"
#include "types/html_rendering.hpp"

namespace pavix::types {
namespace {

// Text for a syntax not listed here passes through unchanged, so a new syntax needs a decision
// here as well as in append_code.
bool escapes_text(TagSyntax syntax) {
  switch (syntax) {
    case TagSyntax::Html:
    case TagSyntax::Tmx14:
    case TagSyntax::Xliff12:
    case TagSyntax::Xliff20:
    case TagSyntax::Xliff21:
      return true;
    default:
      return false;
  }
}

// The leading space lets calls follow the element name or one another directly. Quotes in the
// value are escaped as well, or a double quote would end the attribute early.
void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_escaped(out, value, true);
  out += '"';
}

// The pair id goes out as rid, which ties the two ends of a pair together: code c0 of pair p0
// gives id="c0" rid="p0".
void append_xml_attributes(std::string& out, const InlineCode& code) {
  append_attribute(out, "id", code.id);
  if (code.pair_id) append_attribute(out, "rid", *code.pair_id);
  if (code.native.equivalent_text)
    append_attribute(out, "equiv-text", *code.native.equivalent_text);
}

void append_tmx(std::string& out, const InlineCode& code) {
  const char* element = code.kind == CodeKind::Open    ? "bpt"
                        : code.kind == CodeKind::Close ? "ept"
                                                       : "ph";
  out += '<';
  out += element;
  append_xml_attributes(out, code);
  out += '>';
  // Escaping keeps the payload as the element's text instead of nested markup: an & in it is
  // written as &amp;.
  if (code.native.payload) append_escaped(out, *code.native.payload, false);
  out += "</";
  out += element;
  out += '>';
}

// Each element is empty, so an opening code is ended by a separate ec element with the same rid,
// not by an end tag. The payload is not written.
void append_xliff_2(std::string& out, const InlineCode& code) {
  out += code.kind == CodeKind::Open ? "<sc" : code.kind == CodeKind::Close ? "<ec" : "<ph";
  append_xml_attributes(out, code);
  out += "/>";
}

void append_idml(std::string& out, const InlineCode& code) {
  // An end tag takes no attributes, so a closing code returns before the style is looked for.
  if (code.kind == CodeKind::Close) {
    out += "</CharacterStyleRange>";
    return;
  }
  out += "<CharacterStyleRange";
  for (const Attribute& attribute : code.native.attributes) {
    if (attribute.name != "style") continue;
    out += ' ';
    append_escaped(out, attribute.name, true);
    out += "=\"";
    append_escaped(out, attribute.value, true);
    out += '"';
  }
  // A standalone code has no closing code to end its element, so it closes itself.
  out += code.kind == CodeKind::Standalone ? "/>" : ">";
}

}  // namespace

void append_escaped(std::string& out, std::string_view value, bool quotes) {
  if (quotes)
    text::append_xml_escaped<text::kEscapeGreaterThan | text::kEscapeDoubleQuote |
                             text::kEscapeApostropheHtml>(out, value);
  else
    text::append_xml_escaped<text::kEscapeGreaterThan>(out, value);
}

std::string escape_markup(std::string_view value, bool quotes) {
  std::string out;
  append_escaped(out, value, quotes);
  return out;
}

std::string escape_text(std::string_view value, TagSyntax syntax) {
  return escapes_text(syntax) ? escape_markup(value, false) : std::string(value);
}

std::string xml_attributes(const InlineCode& code) {
  std::string out;
  append_xml_attributes(out, code);
  return out;
}

std::string render_tmx(const InlineCode& code) {
  std::string out;
  append_tmx(out, code);
  return out;
}

std::string render_xliff_2(const InlineCode& code) {
  std::string out;
  append_xliff_2(out, code);
  return out;
}

std::string render_idml(const InlineCode& code) {
  std::string out;
  append_idml(out, code);
  return out;
}

std::string unsupported(const InlineCode& code, TagSyntax destination, UnsupportedPolicy policy) {
  switch (policy) {
    case UnsupportedPolicy::Drop:
      return {};
    case UnsupportedPolicy::Placeholder:
      // The tag is written already escaped, so a reader of the output sees it as text and not as
      // an element.
      return "&lt;pavix-code id=\"" + escape_markup(code.id, true) + "\"/&gt;";
    case UnsupportedPolicy::Error:
      break;
  }
  throw_error(ErrorCode::inline_code_unrepresentable, text::quoted_form(code.id),
              text::quoted_form(code.native.name), value_text(destination));
}

void append_code(std::string& out, const InlineCode& code, TagSyntax destination,
                 UnsupportedPolicy policy) {
  // A payload in the destination's own syntax is already markup, so escaping it would turn it into
  // visible text. The match is exact: an Xliff20 payload is not copied into Xliff21 but rebuilt,
  // as is a code without a payload.
  if (code.native.syntax == destination && code.native.payload) {
    out += *code.native.payload;
    return;
  }
  switch (destination) {
    case TagSyntax::Html:
      out += render_html(code, policy);
      return;
    case TagSyntax::Tmx14:
    case TagSyntax::Xliff12:
      append_tmx(out, code);
      return;
    case TagSyntax::Xliff20:
    case TagSyntax::Xliff21:
      append_xliff_2(out, code);
      return;
    case TagSyntax::Idml:
      append_idml(out, code);
      return;
    default:
      out += unsupported(code, destination, policy);
  }
}

std::string render_code(const InlineCode& code, TagSyntax destination, UnsupportedPolicy policy) {
  std::string out;
  append_code(out, code, destination, policy);
  return out;
}

// The index holds addresses of the segment's codes, so the segment must not change while the
// renderer is in use. Native is resolved to the real syntax once here, and later steps look only
// at destination_.
SegmentRenderer::SegmentRenderer(const Segment& segment, TagSyntax syntax, TagSyntax native_syntax,
                                 UnsupportedPolicy policy)
    : segment_(segment),
      index_(segment),
      destination_(syntax == TagSyntax::Native ? native_syntax : syntax),
      policy_(policy) {
  validate(segment);
}

// The index is not range-checked: it must be below size().
void SegmentRenderer::append_piece(std::string& out, size_t index) const {
  const Part& part = segment_.parts[index];
  if (!part.is_code) {
    if (escapes_text(destination_))
      append_escaped(out, part.value, false);
    else
      out += part.value;
    return;
  }
  // validate() guarantees the reference resolves.
  append_code(out, *index_.find(part.value), destination_, policy_);
}

std::string render_segment(const Segment& segment, TagSyntax syntax, TagSyntax native_syntax,
                           UnsupportedPolicy policy) {
  const SegmentRenderer renderer(segment, syntax, native_syntax, policy);
  std::string out;
  for (size_t i = 0; i < renderer.size(); ++i) renderer.append_piece(out, i);
  return out;
}

}  // namespace pavix::types
