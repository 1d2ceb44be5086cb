/*
 * Replays a page's parse events as HTML, putting each translation where its element stands. The
 * parser callbacks go through one guard into the member that handles the event, and these members
 * share a stack with one frame per open element, written or not. A running ordinal is matched
 * against a stream of mappings read one ahead, so this parse must give the same elements in the
 * same order as the pass that recorded them. The frames decide whether source content is copied,
 * dropped or replaced. After the last feed, finish checks that both the stack and the mappings are
 * used up.
 */
#include "exporters/html_page_serializer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "html/element_units.hpp"
#include "html/kept_markup.hpp"
#include "pavix/common/error_table.hpp"

namespace pavix::exporters {
namespace {

// The block kinds are the highest numbers, and start relies on that when it tests for a block with
// one comparison. A frame holds -1 when its element carries no block translation.
constexpr int kKindMeta = 0, kKindImage = 1, kKindBlockText = 2, kKindBlockInline = 4;

// Script and style content goes out unescaped: references are not decoded there, so "a < b"
// written with a reference would change the code.
bool is_raw_text(std::string_view tag) {
  return tag == "script" || tag == "style";
}

// ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through untouched.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Space and the five characters from tab to carriage return.
bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The parser passes null for an absent string, such as the value of an attribute written without
// one; it becomes an empty view.
std::string_view as_view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Compares names exactly and changes the first match in place, so the attribute keeps its
// position; a new one goes last.
void set_attribute(Attributes& attributes, std::string_view name, std::string value) {
  for (auto& [key, existing] : attributes) {
    if (key == name) {
      existing = std::move(value);
      return;
    }
  }
  attributes.emplace_back(std::string(name), std::move(value));
}

// The caller must pass the name in lower case. When several attributes differ only in case, the
// last one is returned.
std::optional<std::size_t> find_attribute(const Attributes& attributes, std::string_view lowered) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (lower(attributes[i].first) == lowered) found = i;
  }
  return found;
}

std::string_view trimmed(std::string_view value) {
  while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
  return value;
}

// A meta element with a charset, or an http-equiv Content-Type.
bool declares_encoding(const Attributes& attributes) {
  if (find_attribute(attributes, "charset")) return true;
  const auto equiv = find_attribute(attributes, "http-equiv");
  return equiv && lower(trimmed(attributes[*equiv].second)) == "content-type";
}

// Whatever charset a meta element declares, the output is UTF-8.
void normalize_encoding(Attributes& attributes) {
  // A charset attribute settles the matter and content is left alone. Otherwise the whole content
  // value is replaced, so "text/html; charset=iso-8859-1" becomes "text/html; charset=utf-8".
  auto find = [&](std::string_view lowered) { return find_attribute(attributes, lowered); };
  if (const auto charset = find("charset")) {
    attributes[*charset].second = "utf-8";
    return;
  }
  const auto equiv = find("http-equiv");
  if (!equiv) return;
  if (lower(trimmed(attributes[*equiv].second)) != "content-type") return;
  if (const auto content = find("content")) {
    attributes[*content].second = "text/html; charset=utf-8";
  } else {
    attributes.emplace_back("content", "text/html; charset=utf-8");
  }
}

}  // namespace

// The label is copied into the member first, since the body then moves the parameter into the
// feed. An empty encoding means none is imposed on the feed.
HtmlPageSerializer::HtmlPageSerializer(DescriptorSink& sink, MappingSource mappings,
                                       CancellationCheck check,
                                       std::optional<std::string> target_locale,
                                       std::string encoding, std::string label)
    : sink_(sink),
      label_(label),
      mappings_(std::move(mappings)),
      check_(std::move(check)),
      target_locale_(std::move(target_locale)) {
  if (!encoding.empty()) feed_.set_encoding(std::move(encoding));
  feed_.set_label(std::move(label));
  // One mapping is always held ahead, so mapping_for can tell a coming element from a missed one
  // without a new read.
  next_mapping_ = mappings_();
  sax_.startElement = &HtmlPageSerializer::on_start;
  sax_.endElement = &HtmlPageSerializer::on_end;
  sax_.characters = &HtmlPageSerializer::on_text;
  // White space the parser calls ignorable, and CDATA, take the same path as text, so neither is
  // lost from the copy.
  sax_.ignorableWhitespace = &HtmlPageSerializer::on_text;
  sax_.cdataBlock = &HtmlPageSerializer::on_text;
  sax_.comment = &HtmlPageSerializer::on_comment;
  sax_.processingInstruction = &HtmlPageSerializer::on_pi;
  sax_.internalSubset = &HtmlPageSerializer::on_doctype;
}

HtmlPageSerializer::~HtmlPageSerializer() = default;

void HtmlPageSerializer::feed(const char* bytes, std::size_t size) {
  feed_.feed(bytes, size);
}

void HtmlPageSerializer::finish() {
  // Must come first: ending the parse can still deliver events that close frames and consume
  // mappings, which the checks below count on.
  feed_.finish();
  check_();
  if (!frames_.empty()) throw_error(ErrorCode::html_element_stream_unbalanced);
  // Pass 1 recorded an element that this pass never reached.
  if (next_mapping_) throw_error(ErrorCode::html_source_changed);
}

template <class Body>
void HtmlPageSerializer::guarded(void* context, Body body) {
  // An exception must not unwind through the C parser that makes the callback, so it is stored in
  // the feed. After a failure the remaining events do nothing, which keeps half-updated frames
  // from being used.
  auto* self = static_cast<HtmlPageSerializer*>(context);
  if (self->feed_.failed()) return;
  try {
    self->check_();
    body(*self);
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
}

void HtmlPageSerializer::on_start(void* context, const xmlChar* name, const xmlChar** attributes) {
  guarded(context, [&](HtmlPageSerializer& self) {
    const bool implied = html::implied_paragraph(self.feed_.parser(), name, attributes);
    self.start(lower(as_view(name)), attributes, implied);
  });
}
void HtmlPageSerializer::on_end(void* context, const xmlChar* name) {
  guarded(context, [&](HtmlPageSerializer& self) { self.end(lower(as_view(name))); });
}
void HtmlPageSerializer::on_text(void* context, const xmlChar* text, int length) {
  guarded(context, [&](HtmlPageSerializer& self) {
    self.text(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}
void HtmlPageSerializer::on_comment(void* context, const xmlChar* text) {
  guarded(context, [&](HtmlPageSerializer& self) { self.comment(as_view(text)); });
}
void HtmlPageSerializer::on_pi(void* context, const xmlChar* target, const xmlChar* data) {
  guarded(context, [&](HtmlPageSerializer& self) { self.pi(as_view(target), as_view(data)); });
}
// The name and identifiers of the source's doctype are ignored; the output gets the plain HTML
// one.
void HtmlPageSerializer::on_doctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  guarded(context, [&](HtmlPageSerializer& self) { self.doctype(); });
}

// True when source text at this point must not be written: inside a dropped element, or directly
// in a translated block whose translation has already begun.
bool HtmlPageSerializer::silenced() const {
  if (frames_.empty()) return false;
  const Frame& frame = frames_.back();
  return frame.hidden || (frame.translated_kind >= 0 && !frame.waiting);
}

void HtmlPageSerializer::place_translation() {
  sink_.write(*frames_.back().waiting);
  frames_.back().waiting.reset();
}

// Looks through dropped inline elements to the nearest frame that is not hidden, since their text
// belongs to that block. Inside a nested element the nearest such frame is the nested one, so the
// outer block's stretch stays due until it closes.
std::optional<std::size_t> HtmlPageSerializer::due_block() const {
  std::size_t at = frames_.size();
  while (at > 0 && frames_[at - 1].hidden) --at;
  if (at == 0 || !frames_[at - 1].stretch_due) return std::nullopt;
  return at - 1;
}

// The white space held since the nested element is discarded along with the source text the
// stretch replaces.
void HtmlPageSerializer::write_due_stretch(std::size_t block) {
  Frame& frame = frames_[block];
  frame.stretch_due = false;
  frame.held_space.clear();
  if (frame.next_stretch < frame.stretches.size())
    sink_.write(frame.stretches[frame.next_stretch++]);
}

// Finds the block whose translation runs around an element about to start. A block still waiting
// to place its translation, or with no stretches left, does not count.
std::optional<std::size_t> HtmlPageSerializer::stretch_owner() const {
  std::size_t at = frames_.size();
  while (at > 0 && frames_[at - 1].hidden) --at;
  if (at == 0) return std::nullopt;
  const Frame& block = frames_[at - 1];
  if (block.translated_kind < 0 || block.waiting || block.next_stretch == block.stretches.size())
    return std::nullopt;
  return at - 1;
}

// Needs mappings in strictly rising ordinals. With 7 pending, element 5 gets null and element 7
// gets the mapping if its tag agrees; a second mapping for 7 would fail at element 8. The returned
// pointer refers to consumed_ and holds until the next match.
const PageMapping* HtmlPageSerializer::mapping_for(std::int64_t ordinal, const std::string& tag) {
  if (!next_mapping_ || ordinal < next_mapping_->ordinal) return nullptr;
  if (next_mapping_->ordinal < ordinal || next_mapping_->tag != tag) {
    throw_error(ErrorCode::html_source_changed);
  }
  consumed_ = std::move(next_mapping_);
  next_mapping_ = mappings_();
  return &*consumed_;
}

void HtmlPageSerializer::start(std::string name, const xmlChar** raw_attributes, bool implied) {
  // Counted before any early return, so implied and dropped elements use up an ordinal too.
  ++ordinal_;
  // White space is kept only for a comment or instruction that directly follows it; an element in
  // between ends that.
  if (!frames_.empty()) frames_.back().space_before_kept.clear();
  // Looked up for every element, hidden ones included, so the walk stays aligned.
  const PageMapping* mapping = mapping_for(ordinal_, name);
  // The source has no start tag for this paragraph. The frame exists so that the matching end
  // event finds it, and neither tag is written.
  if (implied) {
    frames_.push_back({std::move(name), false, -1, true});
    return;
  }
  if (const std::optional<std::size_t> due = due_block()) {
    if (html::is_inline_tag(name)) {
      write_due_stretch(*due);
    } else {
      // The next of a run: the white space between stays between.
      sink_.write(escape_html_text(frames_[*due].held_space));
      frames_[*due].held_space.clear();
    }
  }
  // A plain text block drops all its child elements. A block with inline content drops inline
  // children, at any depth of inline nesting, but a nested block or list is still written, with
  // the translation's stretches around it.
  bool hidden = false;
  if (!frames_.empty()) {
    const Frame& parent = frames_.back();
    hidden = parent.translated_kind == kKindBlockText ||
             ((parent.hidden || parent.translated_kind == kKindBlockInline) &&
              html::is_inline_tag(name));
    // The first inline child starts the inline content the translation replaces.
    if (hidden && parent.waiting) place_translation();
  }
  // An image the block's translation writes carries its alt translation there, or the
  // export was refused before pass 2; never is it dropped with the image's source element.
  if (hidden && mapping && mapping->target && mapping->kind == kKindImage &&
      !mapping->written_by_block) {
    throw_error(ErrorCode::html_regen_no_place, label_, mapping->unit_id);
  }
  // The parser's array alternates names and values and ends at a null name. An attribute without a
  // value is written with an empty one.
  Attributes attributes;
  for (const xmlChar** at = raw_attributes; at && at[0]; at += 2) {
    attributes.emplace_back(std::string(as_view(at[0])), std::string(as_view(at[1])));
  }
  // The page declares its encoding once, in the declaration written at the head's start.
  if (name == "meta" && !mapping && encoding_declared_ && declares_encoding(attributes)) {
    hidden = true;
  }
  if (hidden) {
    frames_.push_back({std::move(name), true, -1});
    return;
  }
  // An element the translated block's text runs around: the stretch after it follows its end.
  const std::optional<std::size_t> owner =
      html::is_inline_tag(name) ? std::nullopt : stretch_owner();
  // For a page without a doctype, this runs at the first element written.
  if (!doctype_written_) {
    sink_.write("<!DOCTYPE html>");
    doctype_written_ = true;
  }
  if (name == "html" && target_locale_ && !target_locale_->empty()) {
    set_attribute(attributes, "lang", *target_locale_);
  }
  // Done before the translated content is set below, so a mapped meta element ends up with its
  // translation.
  if (name == "meta" && declares_encoding(attributes)) {
    normalize_encoding(attributes);
    encoding_declared_ = true;
  }
  const bool translated = mapping && mapping->target;
  if (translated && mapping->kind == kKindMeta)
    set_attribute(attributes, "content", *mapping->target);
  if (translated && mapping->kind == kKindImage) set_attribute(attributes, "alt", *mapping->target);
  // No head has declared the encoding by now, so one is supplied; the declaration must come before
  // the body.
  if (name == "body" && !encoding_declared_) {
    sink_.write("<head><meta charset=\"utf-8\"></head>");
    encoding_declared_ = true;
  }
  sink_.write("<");
  sink_.write(name);
  for (const auto& [key, value] : attributes) {
    sink_.write(" ");
    sink_.write(key);
    sink_.write("=\"");
    sink_.write(escape_html(value));
    sink_.write("\"");
  }
  sink_.write(">");
  if (name == "head" && !encoding_declared_) {
    sink_.write("<meta charset=\"utf-8\">");
    encoding_declared_ = true;
  }
  Frame frame{std::move(name), false, -1};
  frame.stretch_owner = owner;
  // Stretches are split off from the back: content "A mark B mark C" first yields C, then B put in
  // front of it, leaving "A" as the content and B, C in writing order.
  if (translated && mapping->kind >= kKindBlockText) {
    std::string content = mapping->rendered ? *mapping->rendered : escape_html(*mapping->target);
    frame.translated_kind = mapping->kind;
    // The stretches between the elements the block's text runs around.
    for (std::size_t mark = content.rfind(kNestedElementMark); mark != std::string::npos;
         mark = content.rfind(kNestedElementMark)) {
      frame.stretches.insert(frame.stretches.begin(),
                             content.substr(mark + kNestedElementMark.size()));
      content.resize(mark);
    }
    // A plain text block can be written at once, as everything in it is dropped. Inline content
    // waits for the first text or inline child, so that white space and comments before it keep
    // their place.
    if (mapping->kind == kKindBlockText) {
      sink_.write(content);
    } else {
      frame.waiting = std::move(content);
    }
  }
  frames_.push_back(std::move(frame));
}

void HtmlPageSerializer::end(std::string name) {
  // The innermost open element of that name is the one that ends.
  const auto open = std::find_if(frames_.rbegin(), frames_.rend(),
                                 [&name](const Frame& frame) { return frame.tag == name; });
  if (open == frames_.rend()) throw_error(ErrorCode::html_element_stream_unbalanced);
  // A page cut inside a start tag ("...<img", "...<a href='x'") has that element started but
  // never ended by the parser: the end of an enclosing element ends it too.
  while (&frames_.back() != &*open) close_frame();
  close_frame();
}

void HtmlPageSerializer::close_frame() {
  // An inline element of a translated block ends inside the translation, after the stretch.
  if (frames_.back().hidden)
    if (const std::optional<std::size_t> due = due_block()) write_due_stretch(*due);
  // Never dropped: a block whose text the parse did not show again gets it before its end.
  Frame& closing = frames_.back();
  if (closing.waiting) place_translation();
  for (; closing.next_stretch < closing.stretches.size(); ++closing.next_stretch)
    sink_.write(closing.stretches[closing.next_stretch]);
  // Copied out because popping the frame ends the reference.
  const std::string name = closing.tag;
  const bool written = !closing.hidden && !closing.implied;
  const std::optional<std::size_t> owner = closing.stretch_owner;
  frames_.pop_back();
  if (written && !html::is_void_tag(name)) {
    sink_.write("</");
    sink_.write(name);
    sink_.write(">");
  }
  // The owner is an index, as growth of the stack can move frames. The stretch becomes due but is
  // not written yet: if another nested element follows after white space alone, both stand before
  // the same stretch.
  if (owner && *owner < frames_.size()) {
    Frame& block = frames_[*owner];
    block.stretch_due = block.next_stretch < block.stretches.size();
  }
}

void HtmlPageSerializer::text(std::string_view value) {
  if (value.empty()) return;
  // White space after a nested element is held back, since what follows decides its fate: another
  // nested element gets it written, text or an inline element gets the stretch instead.
  if (const std::optional<std::size_t> due = due_block()) {
    if (html::trim(value).empty()) {
      frames_[*due].held_space += value;
      return;
    }
    write_due_stretch(*due);
  }
  // For "  Hello " the two leading spaces are written, then the translation; "Hello " goes on to
  // be dropped below, with its last space remembered.
  if (!frames_.empty() && frames_.back().waiting) {
    // White space before the block's text stays; the text itself gives way to the
    // translation, written where it starts.
    const std::string_view text = html::trim_start(value);
    sink_.write(escape_html_text(value.substr(0, value.size() - text.size())));
    if (text.empty()) return;
    place_translation();
    value = text;
  }
  if (silenced()) {
    // Remembers the white space that ends the dropped text, across pieces: "Hello " followed by a
    // line break leaves the space and the line break. A piece with other characters starts it
    // afresh.
    if (!frames_.empty() && frames_.back().translated_kind >= 0) {
      std::string& space = frames_.back().space_before_kept;
      const std::string_view body = html::trim_end(value);
      if (!body.empty()) space.clear();
      space += value.substr(body.size());
    }
    return;
  }
  if (!frames_.empty() && is_raw_text(frames_.back().tag)) {
    sink_.write(value);
  } else {
    sink_.write(escape_html_text(value));
  }
}

// Differs from silenced for a plain text block: its translation carries no comments or
// instructions, so those must be copied from the source, while inline content brings its own.
bool HtmlPageSerializer::held_by_translation() const {
  if (frames_.empty()) return false;
  const Frame& frame = frames_.back();
  return frame.hidden || (frame.translated_kind == kKindBlockInline && !frame.waiting);
}

// In a plain text block with source "Hello " and then a comment, the translation is already out,
// so the remembered space and the comment follow it. A due stretch is written first, even when the
// comment itself is then dropped.
void HtmlPageSerializer::write_kept(const std::string& markup) {
  if (const std::optional<std::size_t> due = due_block()) write_due_stretch(*due);
  if (held_by_translation()) return;
  if (!frames_.empty() && frames_.back().translated_kind >= 0) {
    sink_.write(escape_html_text(frames_.back().space_before_kept));
    frames_.back().space_before_kept.clear();
  }
  sink_.write(markup);
}

void HtmlPageSerializer::comment(std::string_view value) {
  write_kept(html::comment_markup(value));
}

void HtmlPageSerializer::pi(std::string_view target, std::string_view data) {
  write_kept(html::instruction_markup(target, data));
}

// Does nothing once a doctype is out, so a late or second one cannot appear in the middle of the
// page.
void HtmlPageSerializer::doctype() {
  if (doctype_written_) return;
  sink_.write("<!DOCTYPE html>");
  doctype_written_ = true;
}

}  // namespace pavix::exporters
