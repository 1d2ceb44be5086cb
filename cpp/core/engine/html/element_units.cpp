#include "html/element_units.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/unicode_case.hpp"

namespace pavix::html {
namespace {

constexpr std::array<std::string_view, 18> kBlockTags = {
    "p",  "h1", "h2", "h3",      "h4",         "h5",         "h6",    "li",     "td",
    "th", "dt", "dd", "caption", "figcaption", "blockquote", "label", "option", "title"};

constexpr std::array<std::string_view, 23> kInlineTags = {
    "b",   "i",    "em", "strong", "a",   "span", "u",    "s",   "small", "mark", "code", "sub",
    "sup", "abbr", "q",  "cite",   "dfn", "kbd",  "samp", "var", "br",    "img",  "wbr"};

// Phrasing elements without a row of their own: old presentational ones (a manual page's
// "<tt>/etc/passwd</tt>"), edits, ruby and dates. Their text is part of the sentence, so they
// are codes like the tags above (of the custom kinds, named by `original_name`), never
// elements dropped with their text.
constexpr std::array<std::string_view, 17> kOtherPhrasingTags = {
    "acronym", "bdi", "bdo", "big", "data", "del",    "font", "ins", "nobr",
    "rb",      "rp",  "rt",  "rtc", "ruby", "strike", "time", "tt"};

// The void elements of HTML5, and the obsolete ones browsers read so (keygen, param,
// basefont, bgsound, frame).
constexpr std::array<std::string_view, 18> kVoidTags = {
    "area", "base",   "br",    "col", "embed",  "hr",    "img",      "input",   "link",
    "meta", "source", "track", "wbr", "keygen", "param", "basefont", "bgsound", "frame"};

struct TagKinds {
  std::string_view tag, open, close;
};

constexpr std::array<TagKinds, 25> kTagKinds = {{
    {"a", "a.open", "a.close"},          {"abbr", "abbr.open", "abbr.close"},
    {"b", "b.open", "b.close"},          {"bdi", "bdi.open", "bdi.close"},
    {"bdo", "bdo.open", "bdo.close"},    {"br", "br.standalone", ""},
    {"cite", "cite.open", "cite.close"}, {"code", "code.open", "code.close"},
    {"dfn", "dfn.open", "dfn.close"},    {"em", "em.open", "em.close"},
    {"i", "i.open", "i.close"},          {"img", "img.standalone", ""},
    {"kbd", "kbd.open", "kbd.close"},    {"mark", "mark.open", "mark.close"},
    {"q", "q.open", "q.close"},          {"s", "s.open", "s.close"},
    {"samp", "samp.open", "samp.close"}, {"small", "small.open", "small.close"},
    {"span", "span.open", "span.close"}, {"strong", "strong.open", "strong.close"},
    {"sub", "sub.open", "sub.close"},    {"sup", "sup.open", "sup.close"},
    {"u", "u.open", "u.close"},          {"var", "var.open", "var.close"},
    {"wbr", "wbr.standalone", ""},
}};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view tag) {
  return std::find(set.begin(), set.end(), tag) != set.end();
}

// Every attribute of the element as (name, value), in document order.
std::vector<std::pair<std::string, std::string>> attributes_of(const PageNode* element) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(element->attribute_count);
  for (std::size_t i = 0; i < element->attribute_count; ++i) {
    const PageAttribute& attribute = element->attributes[i];
    out.emplace_back(std::string(attribute.name), std::string(attribute.value));
  }
  return out;
}

struct Walk {
  inline_codes::SegmentContent& content;
  std::vector<ImageCode>& images;
  std::vector<KeptMarkup>& kept;
  std::size_t code = 0;
  std::size_t pair = 0;
  // Kept markup met after text, waiting for the next code.
  std::size_t waiting_from = 0;
  // Where each kept one stood among the parts: a part's index and an offset in its text.
  struct Place {
    std::size_t part = 0, offset = 0;
  };
  std::vector<Place> places{};

  // Nothing of the block's own text or inline elements met yet: what stands here is written
  // before the translation.
  bool at_block_start() const {
    return content.parts.empty() || (content.parts.size() == 1 && !content.parts[0].is_code &&
                                     trim(content.parts[0].value).empty());
  }

  void append_text(std::string_view run) {
    if (run.empty()) return;
    auto& parts = content.parts;
    if (!parts.empty() && !parts.back().is_code) {
      parts.back().value += run;
    } else {
      parts.push_back({false, std::string(run)});
    }
  }

  // What stands after the block's content so far, waiting to be told whether more content
  // comes: a gap (a released element that is not inline), white space, a comment. A gap before
  // the first content or after the last stays where it is, outside the translation; one
  // between is a code of the block, so that the text on each side of it keeps its side.
  struct Waiting {
    enum Kind { gap, text, other } kind;
    std::string_view value;
  };
  std::vector<Waiting> waiting{};
  bool content_met = false;  // a text that is not white space, or an inline code

  void gap(std::string_view name) {
    if (content_met) waiting.push_back({Waiting::gap, name});
  }

  void text(std::string_view run) {
    if (!waiting.empty()) {
      if (trim(run).empty()) {
        waiting.push_back({Waiting::text, run});
        return;
      }
      take_waiting(true);
    }
    if (!trim(run).empty()) content_met = true;
    append_text(run);
  }

  void other(std::string_view markup) {
    if (waiting.empty()) {
      place_other(markup);
    } else {
      waiting.push_back({Waiting::other, markup});
    }
  }

  // Takes what waits, in order: with more content after it, its gaps as codes; at the
  // block's end, without them.
  void take_waiting(bool more_content) {
    std::vector<Waiting> taken = std::move(waiting);
    waiting.clear();
    for (const Waiting& each : taken) {
      if (each.kind == Waiting::text) {
        append_text(each.value);
      } else if (each.kind == Waiting::other) {
        place_other(each.value);
      } else if (more_content) {
        inline_codes::InlineCode& code = new_code(inline_codes::kCustomStandalone, each.value);
        // Written as nothing where markup is made: the element stays in the page.
        code.original_text = std::string();
      }
    }
  }

  // A comment or instruction: beside the code right before it when only white space stands
  // between, else beside the next code.
  void place_other(std::string_view markup) {
    if (at_block_start()) return;
    const auto& parts = content.parts;
    const std::size_t count = parts.size();
    const bool touching = parts.back().is_code || (count > 1 && parts[count - 2].is_code &&
                                                   trim(parts.back().value).empty());
    if (touching) {
      const bool right_after = parts.back().is_code;
      const std::string& code_id = parts[count - (right_after ? 1 : 2)].value;
      kept.push_back(
          {std::string(markup), code_id, true, right_after ? 0 : parts.back().value.size()});
      waiting_from = kept.size();
    } else {
      kept.push_back({std::string(markup), std::string(), false, 0});
    }
    // Where it stood: in the text part after the last one, or in the last one at its end.
    places.push_back(parts.back().is_code ? Place{count, 0}
                                          : Place{count - 1, parts.back().value.size()});
  }

  // The ones after the block's last text and code stand at the translation's end, with the
  // white space before them, which the text loses as the block's edge.
  void finish() {
    if (content.parts.empty() || content.parts.back().is_code) return;
    const std::size_t last_index = content.parts.size() - 1;
    const std::string_view last = content.parts.back().value;
    std::optional<std::size_t> from;
    for (std::size_t at = 0; at < kept.size(); ++at) {
      const Place place = places[at];
      if (place.part != last_index || !trim(last.substr(place.offset)).empty()) continue;
      if (!from) from = trim_end(last.substr(0, place.offset)).size();
      kept[at].markup.insert(0, last.substr(*from, place.offset - *from));
      kept[at].code_id.clear();
      kept[at].after_code = false;
      kept[at].space = 0;
      from = place.offset;
    }
  }

  // An inline element's code: content, after what waits.
  inline_codes::InlineCode& add_code(std::string_view type, std::string_view name) {
    take_waiting(true);
    content_met = true;
    return new_code(type, name);
  }

  inline_codes::InlineCode& new_code(std::string_view type, std::string_view name) {
    inline_codes::InlineCode code_record;
    code_record.id = "t" + std::to_string(code);
    code_record.type = std::string(type);
    code_record.position = code;
    code_record.order = code;
    code_record.original_name = std::string(name);
    ++code;
    for (; waiting_from < kept.size(); ++waiting_from) {
      // Only white space after it: that much stays between it and the code.
      const Place place = places[waiting_from];
      const std::string_view run = content.parts.back().value;
      if (place.part + 1 == content.parts.size() && trim(run.substr(place.offset)).empty())
        kept[waiting_from].space = run.size() - place.offset;
      kept[waiting_from].code_id = code_record.id;
    }
    content.parts.push_back({true, code_record.id});
    content.codes.push_back(std::move(code_record));
    return content.codes.back();
  }

  // The content of `element`: its text, its inline children as codes and their tails. The
  // text after a child that is not inline belongs to that child and is passed over.
  void children(const PageNode* element) {
    bool skipping_tail = false;
    for (const PageNode* child = element->first; child; child = child->next) {
      if (child->is_text()) {
        if (!skipping_tail) text(child->text);
        continue;
      }
      skipping_tail = false;
      if (child->is_gap()) {
        gap(child->name);
        if (!child->text.empty()) text(child->text);  // white space after it, then nothing
        continue;
      }
      if (!child->is_element()) {  // comments, instructions: text goes on
        other(child->text);
        continue;
      }
      const std::string_view name = child->name;
      if (!is_inline_tag(name)) {
        skipping_tail = true;
        continue;
      }
      const auto [open_kind, close_kind] = tag_kinds(name);
      if (is_standalone_tag(name)) {
        auto& standalone = add_code(open_kind, name);
        standalone.attributes = attributes_of(child);
        const std::int64_t ordinal = name == "img" ? child->element_ordinal : 0;
        if (ordinal != 0 && extract_image(child)) images.push_back({standalone.id, ordinal});
        continue;
      }
      const std::string pair_id = "pair" + std::to_string(pair++);
      auto& open = add_code(open_kind, name);
      open.attributes = attributes_of(child);
      open.pair_id = pair_id;
      children(child);
      add_code(close_kind, name).pair_id = pair_id;
    }
  }
};

// What a code stands for at the block's edge: an element's start, its end, or a whole one.
enum class CodeEdge { opens, closes, whole };

CodeEdge code_edge(const inline_codes::SegmentPart& part,
                   const std::vector<inline_codes::InlineCode>& codes) {
  const auto code = std::find_if(codes.begin(), codes.end(),
                                 [&](const auto& candidate) { return candidate.id == part.value; });
  if (code == codes.end() || !code->pair_id) return CodeEdge::whole;
  return code->type.ends_with(".close") ? CodeEdge::closes : CodeEdge::opens;
}

// Trims the block's outer edges: the white space at the start of its first text run and at
// the end of its last. An element that starts before the first run (ends after the last) is
// no content of its own and is passed; one that ends before it (starts after it), empty or
// not, an image or a line break, is content: the space beside it is the sentence's.
void trim_parts(inline_codes::SegmentContent& content) {
  auto& parts = content.parts;
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    if (it->is_code) {
      if (code_edge(*it, content.codes) == CodeEdge::opens) continue;
      break;
    }
    it->value = std::string(trim_start(it->value));
    if (it->value.empty()) parts.erase(it);
    break;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->is_code) {
      if (code_edge(*it, content.codes) == CodeEdge::closes) continue;
      break;
    }
    it->value = std::string(trim_end(it->value));
    if (it->value.empty()) parts.erase(std::next(it).base());
    break;
  }
}

}  // namespace

bool is_block_tag(std::string_view tag) {
  return contains(kBlockTags, tag);
}

bool is_inline_tag(std::string_view tag) {
  return contains(kInlineTags, tag) || contains(kOtherPhrasingTags, tag);
}

bool is_standalone_tag(std::string_view tag) {
  return tag == "br" || tag == "img" || tag == "wbr";
}

bool is_void_tag(std::string_view tag) {
  return contains(kVoidTags, tag);
}

std::pair<std::string_view, std::string_view> tag_kinds(std::string_view tag) {
  for (const TagKinds& row : kTagKinds) {
    if (row.tag == tag)
      return {row.open, row.close.empty() ? inline_codes::kCustomClose : row.close};
  }
  if (is_standalone_tag(tag)) return {inline_codes::kCustomStandalone, inline_codes::kCustomClose};
  return {inline_codes::kCustomOpen, inline_codes::kCustomClose};
}

std::string_view lowered_tag_name(std::string_view name, PageArena& arena) {
  // The parser lower-cases the names of HTML elements already: only other names need the
  // full case mapping.
  const bool lower_ascii = std::all_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z');
  });
  return lower_ascii ? name : arena.copy(text::lower_text(name));
}

bool has_gap_between_text(const PageNode* element) {
  bool text_before = false, gap_after_text = false;
  for (const PageNode* child = element->first; child; child = child->next) {
    if (child->is_gap()) {
      gap_after_text = gap_after_text || text_before;
    } else if (child->is_text() && !trim(child->text).empty()) {
      if (gap_after_text) return true;
      text_before = true;
    }
  }
  return false;
}

bool has_inline_children(const PageNode* element) {
  for (const PageNode* child = element->first; child; child = child->next) {
    if (child->is_element() && is_inline_tag(child->name)) return true;
  }
  return false;
}

std::string direct_text(const PageNode* element) {
  // One text child, the common case, is trimmed straight from the tree.
  const PageNode* only = element->first;
  if (only && only == element->last && only->is_text()) return std::string(trim(only->text));
  std::string joined;
  for (const PageNode* child = element->first; child; child = child->next) {
    if (child->is_text()) joined += child->text;
  }
  return std::string(trim(joined));
}

std::optional<std::string_view> attribute(const PageNode* element, std::string_view name) {
  for (std::size_t i = 0; i < element->attribute_count; ++i) {
    if (element->attributes[i].name == name) return element->attributes[i].value;
  }
  return std::nullopt;
}

std::optional<PageUnit> extract_with_tags(const PageNode* element, std::string_view tag) {
  PageUnit unit;
  unit.key = "html:" + std::string(tag);
  unit.content.structured = true;
  Walk walk{unit.content, unit.image_codes, unit.kept_markup};
  walk.children(element);
  walk.take_waiting(false);
  walk.finish();
  trim_parts(unit.content);
  for (const auto& part : unit.content.parts) {
    if (!part.is_code) unit.source += part.value;
  }
  if (trim(unit.source).empty()) return std::nullopt;
  unit.content.text = unit.source;
  return unit;
}

std::optional<PageUnit> extract_block(const PageNode* element, std::string_view tag) {
  if (has_inline_children(element)) return extract_with_tags(element, tag);
  // A block whose text runs around a nested element has that element as a code.
  if (has_gap_between_text(element)) {
    std::optional<PageUnit> unit = extract_with_tags(element, tag);
    if (unit && !unit->content.codes.empty()) return unit;
  }
  std::string text = direct_text(element);
  if (text.empty()) return std::nullopt;
  PageUnit unit;
  unit.key = "html:" + std::string(tag);
  unit.source = std::move(text);
  return unit;
}

std::optional<PageUnit> extract_meta_element(const PageNode* element) {
  const std::string name = text::lower_text(attribute(element, "name").value_or(""));
  const std::string_view content = attribute(element, "content").value_or("");
  if (name != "description" && name != "keywords") return std::nullopt;
  const std::string_view trimmed = trim(content);
  if (trimmed.empty()) return std::nullopt;
  PageUnit unit;
  unit.key = "html:meta." + name;
  unit.source = std::string(trimmed);
  unit.meta_name = name;
  return unit;
}

std::optional<PageUnit> extract_image(const PageNode* element) {
  const auto alt = attribute(element, "alt");
  if (!alt) return std::nullopt;
  const std::string_view trimmed = trim(*alt);
  if (trimmed.empty()) return std::nullopt;
  PageUnit unit;
  unit.key = "html:img.alt";
  unit.source = std::string(trimmed);
  return unit;
}

std::string_view trim(std::string_view text) {
  return text::strip_interpreter_space(text);
}

std::string_view trim_start(std::string_view text) {
  std::size_t at = 0;
  while (std::size_t length = text::interpreter_space_length_at(text, at)) at += length;
  return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
  // Scanned from the end: only the white space there is looked at.
  const std::string_view stripped = text::strip_interpreter_space(text);
  if (stripped.empty()) return text.substr(0, 0);
  return text.substr(0, static_cast<std::size_t>(stripped.data() - text.data()) + stripped.size());
}

}  // namespace pavix::html
