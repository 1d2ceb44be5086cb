#include "html/page_pass.hpp"

#include <libxml/HTMLtree.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "html/kept_markup.hpp"
#include "html/limits.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/unicode_case.hpp"

namespace pavix::html {
namespace {

std::string base_language(std::string locale) {
  std::replace(locale.begin(), locale.end(), '_', '-');
  return text::lower_text(locale.substr(0, locale.find('-')));
}

std::string_view view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// An element, a comment or an instruction among the children: a translation that replaced
// the element's whole content would take it away.
bool has_child_beside_text(const PageNode* element) {
  for (const PageNode* child = element->first; child; child = child->next) {
    if (!child->is_text()) return true;
  }
  return false;
}

}  // namespace

PagePass::PagePass(std::string source_locale, std::optional<std::string> target_locale)
    : target_locale_(std::move(target_locale)),
      given_source_locale_(source_locale),
      spool_(std::make_unique<PendingSpool>()) {
  languages_.source_locale = std::move(source_locale);
  feed_.on_restart([this] { restart(); });
  xmlSAX2InitHtmlDefaultSAXHandler(&sax_);
  // The pass builds its own tree: none of libxml2's nodes are made.
  sax_.startElement = &PagePass::on_start;
  sax_.endElement = &PagePass::on_end;
  // Blank runs are text like any other, and so is the raw text of scripts and styles.
  sax_.characters = &PagePass::on_text;
  sax_.ignorableWhitespace = &PagePass::on_text;
  sax_.cdataBlock = &PagePass::on_text;
  sax_.comment = &PagePass::on_comment;
  sax_.processingInstruction = &PagePass::on_instruction;
  sax_.error = nullptr;
  sax_.warning = nullptr;
  sax_.serror = nullptr;
}

PagePass::~PagePass() = default;

void PagePass::restart() {
  active_pop_.reset();
  ready_.clear();
  spool_->close();
  spool_ = std::make_unique<PendingSpool>();
  event_ordinal_ = 0;
  element_count_ = 0;
  in_head_ = head_emitted_ = false;
  open_blocks_.clear();
  open_.clear();
  arena_.rewind({});
  languages_ = PageLanguages{};
  languages_.source_locale = given_source_locale_;
  languages_known_ = false;
  unoffered_ = UnofferedText();
}

NumberedUnit PagePass::hand_out(PageUnit unit) {
  // What is given out cannot be taken back: a later declaration no longer starts the page again.
  if (index_ == 0) feed_.settle();
  std::string id = unit.key + ":" + std::to_string(index_++);
  return NumberedUnit{std::move(id), std::move(unit)};
}

void PagePass::close() {
  active_pop_.reset();
  if (spool_) spool_->close();
}

void PagePass::feed(const char* bytes, std::size_t size) {
  feed_.feed(bytes, size);
}

void PagePass::finish() {
  if (finished_) return;
  finished_ = true;
  feed_.finish();
  unoffered_.end_run();
  if (!head_emitted_) {
    head_emitted_ = true;
    ready_.push_back(RangePop{true, 0, 0});
  }
}

std::optional<NumberedUnit> PagePass::next() {
  while (!ready_.empty()) {
    Ready& front = ready_.front();
    if (auto* unit = std::get_if<PageUnit>(&front)) {
      NumberedUnit out = hand_out(std::move(*unit));
      ready_.pop_front();
      return out;
    }
    const RangePop range = std::get<RangePop>(front);
    if (!active_pop_) {
      active_pop_.emplace(range.head ? spool_->pop_head()
                                     : spool_->pop_body(range.start, range.stop));
    }
    std::optional<PageUnit> unit;
    try {
      unit = active_pop_->next();
    } catch (...) {
      active_pop_.reset();
      ready_.pop_front();
      throw;
    }
    if (unit) return hand_out(std::move(*unit));
    active_pop_.reset();
    ready_.pop_front();
  }
  return std::nullopt;
}

void PagePass::on_start(void* context, const xmlChar* name, const xmlChar** attributes) {
  auto* parser = static_cast<htmlParserCtxtPtr>(context);
  auto* self = static_cast<PagePass*>(parser->_private);
  if (parser->nameNr > kMaxElementDepth && !self->feed_.failed()) {
    self->feed_.fail(std::make_exception_ptr(table_error<ValueError>(
        ErrorCode::html_nesting_too_deep, kMaxElementDepth, xmlSAX2GetLineNumber(context))));
  }
  if (self->feed_.failed()) return;
  if (xmlStrcasecmp(name, BAD_CAST "meta") == 0 && self->feed_.meta_changes_encoding(attributes)) {
    return;
  }
  const bool implied = implied_paragraph(parser, name, attributes);
  ++self->element_count_;
  self->unoffered_.end_run();
  try {
    self->started(view(name), attributes, implied);
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
}

void PagePass::on_end(void* context, const xmlChar*) {
  auto* parser = static_cast<htmlParserCtxtPtr>(context);
  auto* self = static_cast<PagePass*>(parser->_private);
  if (self->feed_.failed() || self->open_.empty()) return;
  self->unoffered_.end_run();
  const OpenElement open = self->open_.back();
  self->open_.pop_back();
  try {
    self->ended(open);
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
}

void PagePass::on_text(void* context, const xmlChar* text, int length) {
  auto* parser = static_cast<htmlParserCtxtPtr>(context);
  auto* self = static_cast<PagePass*>(parser->_private);
  if (self->feed_.failed() || length <= 0) return;
  try {
    self->add_text(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
}

template <class Markup>
void PagePass::keep_other(void* context, Markup markup) {
  auto* parser = static_cast<htmlParserCtxtPtr>(context);
  auto* self = static_cast<PagePass*>(parser->_private);
  if (self->feed_.failed()) return;
  self->unoffered_.end_run();
  try {
    // Only a block's own are kept: outside the blocks nothing is.
    if (!self->open_.empty() && self->open_.back().node) self->add_other(markup());
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
}

void PagePass::on_comment(void* context, const xmlChar* value) {
  keep_other(context, [value] { return comment_markup(view(value)); });
}

void PagePass::on_instruction(void* context, const xmlChar* target, const xmlChar* data) {
  keep_other(context, [target, data] { return instruction_markup(view(target), view(data)); });
}

void PagePass::add_text(std::string_view text) {
  if (open_.empty() || (!open_.back().hidden && !open_.back().offered)) unoffered_.add(text);
  // Text outside the blocks never becomes a unit: it is not kept.
  if (open_.empty() || !open_.back().node) return;
  PageNode* parent = open_.back().node;
  PageNode* last = parent->last;
  if (last && last->is_gap()) {
    // White space after a gap waits in it: a gap after it makes one gap with it.
    if (trim(text).empty()) {
      if (!arena_.extend(last->text, text))
        last->text = joined(last->text, text);
      else
        last->text = std::string_view(last->text.data(), last->text.size() + text.size());
      return;
    }
    if (!last->text.empty()) {
      const std::string_view space = std::exchange(last->text, std::string_view());
      PageNode* node = arena_.make<PageNode>();
      node->kind = PageNode::Kind::text;
      node->text = joined(space, text);
      parent->append(node);
      return;
    }
  }
  if (last && last->is_text() && arena_.extend(last->text, text)) {
    last->text = std::string_view(last->text.data(), last->text.size() + text.size());
    return;
  }
  PageNode* node = arena_.make<PageNode>();
  node->kind = PageNode::Kind::text;
  node->text = arena_.copy(text);
  parent->append(node);
}

std::string_view PagePass::joined(std::string_view first, std::string_view second) {
  char* to = static_cast<char*>(arena_.allocate(first.size() + second.size()));
  // A gap's empty text may hold no pointer at all, which memcpy must not be given: the
  // views' own copy takes an empty view as it is.
  first.copy(to, first.size());
  second.copy(to + first.size(), second.size());
  return {to, first.size() + second.size()};
}

void PagePass::settle_gap_space(PageNode* parent) {
  PageNode* gap = parent->last;
  if (!gap || !gap->is_gap() || gap->text.empty()) return;
  PageNode* node = arena_.make<PageNode>();
  node->kind = PageNode::Kind::text;
  node->text = std::exchange(gap->text, std::string_view());
  parent->append(node);
}

void PagePass::add_other(std::string_view markup) {
  settle_gap_space(open_.back().node);
  PageNode* node = arena_.make<PageNode>();
  node->kind = PageNode::Kind::other;
  node->text = arena_.copy(markup);
  open_.back().node->append(node);
}

PageNode* PagePass::make_element(std::string_view tag, const xmlChar** attributes) {
  PageNode* node = arena_.make<PageNode>();
  node->name = tag;  // the parser's own name, or a lowered copy made after the mark
  std::size_t count = 0;
  for (const xmlChar** at = attributes; at && at[0]; at += 2) ++count;
  if (count > 0) {
    auto* list = static_cast<PageAttribute*>(arena_.allocate(sizeof(PageAttribute) * count));
    for (std::size_t i = 0; i < count; ++i) {
      const xmlChar* name = attributes[2 * i];
      // libxml2's tree gives a boolean attribute written without a value its own name as value.
      const xmlChar* value = attributes[2 * i + 1];
      if (!value && htmlIsBooleanAttr(name)) value = name;
      new (&list[i]) PageAttribute{arena_.copy(view(name)), arena_.copy(view(value))};
    }
    node->attributes = list;
    node->attribute_count = count;
  }
  if (!open_.empty() && open_.back().node) open_.back().node->append(node);
  return node;
}

void PagePass::started(std::string_view name, const xmlChar** attributes, bool implied) {
  // An inline element after a gap ends the white space waiting in it (before the mark: what
  // the element's end rewinds must not hold the parent's text); an element that is not inline
  // leaves it waiting, to make one gap with it.
  if (!open_.empty() && open_.back().node && is_inline_tag(name))
    settle_gap_space(open_.back().node);
  OpenElement open;
  open.mark = arena_.mark();
  open.implied = implied;
  open.tag = lowered_tag_name(name, arena_);
  const std::string_view tag = open.tag;
  const bool block = !implied && is_block_tag(tag);
  if (tag == "html") {
    initialize_languages(attributes);
  } else if (tag == "head") {
    in_head_ = true;
  } else if (tag == "body" && !head_emitted_) {
    head_emitted_ = true;
    ready_.push_back(RangePop{true, 0, 0});
  }
  const OpenElement* parent = open_.empty() ? nullptr : &open_.back();
  open.hidden = (parent && parent->hidden) || hides_text(tag);
  open.offered = !open.hidden && (block || (parent && parent->offered && is_inline_tag(tag)));
  const bool numbered = block || (!implied && (tag == "img" || (tag == "meta" && in_head_)));
  // Inside a block every element is kept; outside, only what gives a unit of its own.
  if (!open_blocks_.empty() || numbered) open.node = make_element(tag, attributes);
  if (numbered) {
    open.numbered = true;
    open.event_ordinal = event_ordinal_++;
    open.element_ordinal = element_count_;
    if (tag == "img") open.node->element_ordinal = element_count_;
  }
  if (block) open_blocks_.push_back(open.node);
  open_.push_back(open);
}

ContentKind PagePass::block_kind(const PageNode* element) const {
  if (!element->lost_children && !has_child_beside_text(element)) {
    return ContentKind::block_text;
  }
  return has_inline_children(element) ? ContentKind::block_inline : ContentKind::block_direct;
}

void PagePass::locate(std::int64_t element_ordinal, ContentKind kind,
                      std::optional<PageUnit>& unit) {
  if (!unit) return;
  unit->element_ordinal = element_ordinal;
  // A block whose codes are only the nested elements its text runs around is written as one
  // with inline children: its translation holds the codes, and the comments beside them.
  if (kind == ContentKind::block_direct && unit->content.structured)
    kind = ContentKind::block_inline;
  unit->content_kind = kind;
}

void PagePass::spool(std::int64_t ordinal, SpoolCategory category, std::optional<PageUnit> unit) {
  if (unit) spool_->add(ordinal, category, std::move(*unit));
}

void PagePass::ended(const OpenElement& open) {
  const std::string_view tag = open.tag;
  PageNode* element = open.node;
  const bool is_block = !open.implied && is_block_tag(tag);
  const bool block_on_top = is_block && !open_blocks_.empty() && open_blocks_.back() == element;
  const PageNode* block_ancestor = nullptr;
  if (block_on_top) {
    if (open_blocks_.size() > 1) block_ancestor = open_blocks_[open_blocks_.size() - 2];
  } else if (!open_blocks_.empty()) {
    block_ancestor = open_blocks_.back();
  }

  std::optional<PageUnit> direct;
  std::optional<Ready> ready;
  const bool numbered = open.numbered && element;
  if (tag == "meta" && in_head_) {
    if (numbered) {
      std::optional<PageUnit> unit = extract_meta_element(element);
      locate(open.element_ordinal, ContentKind::meta, unit);
      spool(open.event_ordinal, SpoolCategory::head_metadata, std::move(unit));
    }
  } else if (is_block && numbered) {
    const std::int64_t own = open.event_ordinal;
    std::optional<PageUnit> unit = extract_block(element, tag);
    locate(open.element_ordinal, block_kind(element), unit);
    if (!block_ancestor && !in_head_) {
      // An outermost body block: it and everything that started inside it, in order. With
      // nothing nested waiting, its own unit needs no trip through the spool.
      if (spool_->body_size() == 0) {
        if (unit) ready = std::move(*unit);
      } else {
        spool(own, SpoolCategory::body, std::move(unit));
        ready = RangePop{false, own, event_ordinal_};
      }
    } else {
      spool(own, in_head_ ? SpoolCategory::head_item : SpoolCategory::body, std::move(unit));
    }
  } else if (tag == "img" && numbered) {
    std::optional<PageUnit> unit = extract_image(element);
    locate(open.element_ordinal, ContentKind::image, unit);
    if (block_ancestor) {
      spool(open.event_ordinal, in_head_ ? SpoolCategory::head_item : SpoolCategory::body,
            std::move(unit));
    } else if (in_head_) {
      spool(open.event_ordinal, SpoolCategory::head_item, std::move(unit));
    } else {
      direct = std::move(unit);
    }
  }
  if (element && block_ancestor && element->parent == block_ancestor && !is_inline_tag(tag)) {
    // The block's text no longer runs on past this child.
    const_cast<PageNode*>(block_ancestor)->lost_children = true;
  }

  if (tag == "head") {
    in_head_ = false;
    if (!head_emitted_) {
      head_emitted_ = true;
      ready = RangePop{true, 0, 0};
    }
  }
  if (block_on_top) open_blocks_.pop_back();
  release(open, block_ancestor);
  if (direct) ready_.push_back(std::move(*direct));
  if (ready) ready_.push_back(std::move(*ready));
}

void PagePass::release(const OpenElement& open, const PageNode* block_ancestor) {
  if (block_ancestor && is_inline_tag(open.tag)) return;  // its block reads it later
  // Gone with everything inside it, and so is everything allocated for it and below it.
  // Inside a block a gap stands in its place: the text on each side of it keeps its side.
  PageNode* parent = open.node ? open.node->parent : nullptr;
  // The tag may lie in what is rewound.
  const std::string tag = block_ancestor && parent ? std::string(open.tag) : std::string();
  if (open.node) open.node->detach();
  arena_.rewind(open.mark);
  if (!block_ancestor || !parent || open.implied) return;
  // One after another with white space between: one gap, the white space outside the text.
  if (parent->last && parent->last->is_gap()) {
    parent->last->text = {};
    return;
  }
  PageNode* gap = arena_.make<PageNode>();
  gap->kind = PageNode::Kind::gap;
  gap->name = arena_.copy(tag);
  parent->append(gap);
}

void PagePass::initialize_languages(const xmlChar** attributes) {
  std::optional<std::string> lang;
  for (const xmlChar** at = attributes; at && at[0]; at += 2) {
    if (view(at[0]) == "lang") {
      lang = std::string(view(at[1]));
      break;
    }
  }
  if (lang && !lang->empty() && languages_.source_locale.empty()) {
    languages_.source_locale = *lang;
    languages_.source_language = base_language(*lang);
  }
  if (!languages_.source_locale.empty() && !languages_.source_language) {
    languages_.source_language = base_language(languages_.source_locale);
  }
  if (target_locale_ && !target_locale_->empty() && !languages_.target_language) {
    languages_.target_language = base_language(*target_locale_);
  }
  languages_known_ = true;
}

}  // namespace pavix::html
