#include "html/page_pass.hpp"

#include <libxml/SAX2.h>

#include <algorithm>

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

// Frees `node` after taking it out of the tree.
void drop(xmlNode* node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

void drop_children(xmlNode* element) {
  while (element->children) drop(element->children);
}

}  // namespace

PagePass::PagePass(std::string source_locale, std::optional<std::string> target_locale)
    : target_locale_(std::move(target_locale)),
      given_source_locale_(source_locale),
      spool_(std::make_unique<PendingSpool>()) {
  languages_.source_locale = std::move(source_locale);
  feed_.on_restart([this] { restart(); });
  xmlSAX2InitHtmlDefaultSAXHandler(&sax_);
  sax_.startElement = &PagePass::on_start;
  sax_.endElement = &PagePass::on_end;
  // Blank runs are text like any other.
  sax_.ignorableWhitespace = sax_.characters;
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
  ordinals_.clear();
  released_children_.clear();
  implied_.clear();
  languages_ = PageLanguages{};
  languages_.source_locale = given_source_locale_;
  languages_known_ = false;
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
  xmlSAX2StartElement(context, name, attributes);
  ++self->element_count_;
  if (self->feed_.failed() || !parser->node) return;
  try {
    if (implied) {
      self->implied_.insert(parser->node);
      return;
    }
    self->started(parser->node);
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
}

void PagePass::on_end(void* context, const xmlChar* name) {
  auto* parser = static_cast<htmlParserCtxtPtr>(context);
  xmlNode* element = parser->node;
  xmlSAX2EndElement(context, name);
  auto* self = static_cast<PagePass*>(parser->_private);
  if (self->feed_.failed() || !element || element->type != XML_ELEMENT_NODE) return;
  try {
    self->ended(element);
  } catch (...) {
    self->feed_.fail(std::current_exception());
  }
  // Releasing may leave a text node last in its parent: text that follows must be appended
  // to it through the parser's plain concatenation, not its cached length of an older node.
  parser->nodemem = 0;
}

void PagePass::started(xmlNode* element) {
  const std::string tag = tag_name(element);
  if (tag == "html") {
    initialize_languages(element);
  } else if (tag == "head") {
    in_head_ = true;
  } else if (tag == "body" && !head_emitted_) {
    head_emitted_ = true;
    ready_.push_back(RangePop{true, 0, 0});
  }
  if (is_block_tag(tag)) {
    ordinals_[element] = {event_ordinal_++, element_count_};
    open_blocks_.push_back(element);
  } else if (tag == "img" || (tag == "meta" && in_head_)) {
    ordinals_[element] = {event_ordinal_++, element_count_};
    if (tag == "img") remember_element_ordinal(element, element_count_);
  }
}

namespace {

bool has_child_element(const xmlNode* element) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return true;
  }
  return false;
}

}  // namespace

ContentKind PagePass::block_kind(const xmlNode* element) const {
  if (!released_children_.contains(element) && !has_child_element(element)) {
    return ContentKind::block_text;
  }
  return has_inline_children(element) ? ContentKind::block_inline : ContentKind::block_direct;
}

void PagePass::locate(std::int64_t element_ordinal, ContentKind kind,
                      std::optional<PageUnit>& unit) {
  if (!unit) return;
  unit->element_ordinal = element_ordinal;
  unit->content_kind = kind;
}

void PagePass::spool(std::int64_t ordinal, SpoolCategory category, std::optional<PageUnit> unit) {
  if (unit) spool_->add(ordinal, category, std::move(*unit));
}

void PagePass::ended(xmlNode* element) {
  const std::string tag = tag_name(element);
  const bool is_block = implied_.erase(element) == 0 && is_block_tag(tag);
  const bool block_on_top = is_block && !open_blocks_.empty() && open_blocks_.back() == element;
  const xmlNode* block_ancestor = nullptr;
  if (block_on_top) {
    if (open_blocks_.size() > 1) block_ancestor = open_blocks_[open_blocks_.size() - 2];
  } else if (!open_blocks_.empty()) {
    block_ancestor = open_blocks_.back();
  }

  std::optional<PageUnit> direct;
  std::optional<Ready> ready;
  const auto ordinal = ordinals_.find(element);
  if (tag == "meta" && in_head_) {
    if (ordinal != ordinals_.end()) {
      std::optional<PageUnit> unit = extract_meta_element(element);
      locate(ordinal->second.element, ContentKind::meta, unit);
      spool(ordinal->second.event, SpoolCategory::head_metadata, std::move(unit));
    }
  } else if (is_block && ordinal != ordinals_.end()) {
    const std::int64_t own = ordinal->second.event;
    std::optional<PageUnit> unit = extract_block(element, tag);
    locate(ordinal->second.element, block_kind(element), unit);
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
  } else if (tag == "img" && ordinal != ordinals_.end()) {
    std::optional<PageUnit> unit = extract_image(element);
    locate(ordinal->second.element, ContentKind::image, unit);
    if (block_ancestor) {
      spool(ordinal->second.event, in_head_ ? SpoolCategory::head_item : SpoolCategory::body,
            std::move(unit));
    } else if (in_head_) {
      spool(ordinal->second.event, SpoolCategory::head_item, std::move(unit));
    } else {
      direct = std::move(unit);
    }
  }
  if (ordinal != ordinals_.end()) ordinals_.erase(ordinal);
  released_children_.erase(element);
  if (block_ancestor && element->parent == block_ancestor && !is_inline_tag(tag)) {
    released_children_.insert(block_ancestor);
  }

  if (tag == "head") {
    in_head_ = false;
    if (!head_emitted_) {
      head_emitted_ = true;
      ready = RangePop{true, 0, 0};
    }
  }
  release(element, tag, block_ancestor);
  if (block_on_top) open_blocks_.pop_back();
  if (direct) ready_.push_back(std::move(*direct));
  if (ready) ready_.push_back(std::move(*ready));
}

void PagePass::release(xmlNode* element, const std::string& tag, const xmlNode* block_ancestor) {
  if (block_ancestor && is_inline_tag(tag)) return;  // its block reads it later
  xmlNode* parent = element->parent;
  if (!parent) return;
  if (block_ancestor) {
    // Gone with everything inside; the text that follows joins the text before it.
    drop(element);
    return;
  }
  drop_children(element);
  if (parent->type != XML_ELEMENT_NODE) return;  // the document keeps its own nodes
  while (element->prev) drop(element->prev);
}

void PagePass::initialize_languages(const xmlNode* root) {
  const std::optional<std::string> lang = attribute(root, "lang");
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
