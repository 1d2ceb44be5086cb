// The element operations of the HTML reader over the page tree of its pass (page_tree.hpp),
// shared by the reader and by the HTML exporter, which indexes the source page with the same
// pass so that its mapping ids equal the reader's unit ids.
//
// Tree model: an element's "text" is the run of text nodes before its first non-text child,
// a node's "tail" the run of text nodes after it up to the next non-text sibling. Comments and
// processing instructions have no tag name; they never become units or codes, and the text
// after them counts like the text after an inline element. The translation of their block
// keeps them all the same (KeptMarkup).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/page_tree.hpp"
#include "inline_codes/segment_codes.hpp"

namespace pavix::html {

// An image of a block with inline children holds two translations: the block's (the image
// is one of its codes) and its own alt text. `image_codes` names, per such image that gives
// an alt unit, the code it became and its element ordinal, so that the exporter puts the alt
// translation into the image the block's translation writes.
struct ImageCode {
  std::string code_id;
  std::int64_t element_ordinal = 0;
};

// A comment or processing instruction of a block with inline children, as the block's
// translation writes it (kept_markup.hpp): beside the code it touches, only white space
// between (after the one before it, else before the one after it), that white space (`space`
// bytes of it, as far as the translation's text there has it) kept between them; one between
// texts before the next code; one after the block's last text and code at the translation's
// end, with the white space before it (`code_id` empty), and so one whose code the translation
// lost. The ones before the block's first text and inline element are not listed: the export
// writes them before the translation, where they stand.
struct KeptMarkup {
  std::string markup;
  std::string code_id;
  bool after_code = false;
  std::size_t space = 0;
};

// One unit before numbering: its key ("html:p", "html:meta.description", "html:img.alt"),
// its trimmed source, its inline content (structured only for a block with inline children)
// and, for head metadata, the lower-cased meta name. The exporter finds the unit's element
// again by `element_ordinal` (the count of element starts up to and including it) and
// replaces its content as `content_kind` says.
enum class ContentKind : int {
  meta = 0,
  image = 1,
  block_text = 2,
  block_direct = 3,
  block_inline = 4
};
struct PageUnit {
  std::string key;
  std::string source;
  inline_codes::SegmentContent content;
  std::string meta_name;
  std::int64_t element_ordinal = 0;
  ContentKind content_kind = ContentKind::block_text;
  std::vector<ImageCode> image_codes;
  std::vector<KeptMarkup> kept_markup;
};

// The tag sets of the reader. The inline set is the tag table's 23 tags and the other
// phrasing elements that carry text (`tt`, `font`, `del`, `ins`, ...): every one of them
// becomes a code of its block, so no text of a block is lost.
bool is_block_tag(std::string_view tag);
bool is_inline_tag(std::string_view tag);
bool is_standalone_tag(std::string_view tag);
// The void elements of HTML5 and the obsolete ones browsers read so: never any content, with
// or without "/>", and no end tag written.
bool is_void_tag(std::string_view tag);
// The TieType values of an inline tag: (opening kind, closing kind); the custom kinds for a
// tag without its own row.
std::pair<std::string_view, std::string_view> tag_kinds(std::string_view tag);

// The tag name as the tree keeps it: lower-cased (the parser lower-cases ASCII letters
// already; other names take the full case mapping, copied into `arena`).
std::string_view lowered_tag_name(std::string_view name, PageArena& arena);

// At least one direct child element is an inline tag.
bool has_inline_children(const PageNode* element);
// A gap (page_tree.hpp) stands between two direct texts that are not white space.
bool has_gap_between_text(const PageNode* element);
// The element's text and the tails of its direct children, joined and trimmed.
std::string direct_text(const PageNode* element);
// The attribute's value, or none when absent.
std::optional<std::string_view> attribute(const PageNode* element, std::string_view name);

// The unit of a block element, or none (no text).
std::optional<PageUnit> extract_block(const PageNode* element, std::string_view tag);
// A block with inline children, segmented into text runs and codes; none when it has no text.
std::optional<PageUnit> extract_with_tags(const PageNode* element, std::string_view tag);
// A head meta element named description or keywords with content, else none.
std::optional<PageUnit> extract_meta_element(const PageNode* element);
// An image with a non-blank alt text, else none.
std::optional<PageUnit> extract_image(const PageNode* element);

// White space of the reader (the interpreter's str.strip() set) trimmed at both ends.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

}  // namespace pavix::html
