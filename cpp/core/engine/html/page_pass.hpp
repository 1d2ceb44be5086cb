// One pass of the HTML reader over one page: libxml2's HTML push parser (recovering, no
// network) reports the page's elements and texts as bytes are fed, and the pass keeps its own
// small tree of them (page_tree.hpp) only inside the open blocks; start and end events number
// the blocks, images and head metadata, finished units wait in the pending spool until their
// place in the output comes, and finished elements are released at once. Units come out numbered
// "key:index" in output order: the head's metadata, the head's other units, then the body in
// document order of start tags. The result does not depend on how the bytes are cut into chunks.
#pragma once

#include <libxml/HTMLparser.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "html/element_units.hpp"
#include "html/page_tree.hpp"
#include "html/pending_spool.hpp"
#include "html/push_feed.hpp"
#include "html/unoffered_text.hpp"

namespace pavix::html {

struct NumberedUnit {
  std::string id;
  PageUnit unit;
};

// The locales of a page: the caller's, else the root's lang attribute.
struct PageLanguages {
  std::string source_locale;
  std::optional<std::string> source_language;
  std::optional<std::string> target_language;
};

class PagePass {
 public:
  PagePass(std::string source_locale, std::optional<std::string> target_locale);
  ~PagePass();
  PagePass(const PagePass&) = delete;
  PagePass& operator=(const PagePass&) = delete;

  // Names the page in errors (the path, or "<stream>").
  void set_label(std::string label) { feed_.set_label(std::move(label)); }
  // Parses more bytes; units may become ready.
  void feed(const char* bytes, std::size_t size);
  // Ends the input; the remaining units become ready.
  void finish();
  // The next ready unit, or none when more input (or the end) is needed.
  std::optional<NumberedUnit> next();

  // Element starts seen so far, implied elements included.
  std::int64_t elements_seen() const { return element_count_; }
  // Set once the root element has been seen.
  bool languages_known() const { return languages_known_; }
  const PageLanguages& languages() const { return languages_; }
  // The encoding the page was read in.
  const std::string& encoding() const { return feed_.encoding(); }
  // The visible text no unit offers, whole once the input has ended.
  const UnofferedCount& unoffered() const { return unoffered_.count(); }
  // Closes the spool.
  void close();

 private:
  struct RangePop {
    bool head;
    std::int64_t start, stop;
  };
  using Ready = std::variant<PageUnit, RangePop>;

  // Per open element: its node (only inside a block, and for blocks, images and head meta
  // elements), the arena's mark before it, and for an element that may give a unit its place
  // among the numbered events and among all element starts.
  struct OpenElement {
    std::string_view tag;
    PageNode* node = nullptr;
    ArenaMark mark;
    bool implied = false;  // a paragraph libxml2 implied for text outside any element: no block
    bool numbered = false;
    // Its text is not shown (a script, the head); its text is a unit's (a block, or an inline
    // element all the way up to one).
    bool hidden = false, offered = false;
    std::int64_t event_ordinal = 0, element_ordinal = 0;
  };

  static void on_start(void* context, const xmlChar* name, const xmlChar** attributes);
  static void on_end(void* context, const xmlChar* name);
  static void on_text(void* context, const xmlChar* text, int length);
  static void on_comment(void* context, const xmlChar* value);
  static void on_instruction(void* context, const xmlChar* target, const xmlChar* data);
  // Keeps a comment or instruction inside a block, as `markup()` writes it back.
  template <class Markup>
  static void keep_other(void* context, Markup markup);
  void started(std::string_view name, const xmlChar** attributes, bool implied);
  void ended(const OpenElement& open);
  void add_text(std::string_view text);
  void add_other(std::string_view markup);
  // The white space waiting in a gap that ends `parent`'s children, made a text of its own
  // before something else joins them.
  void settle_gap_space(PageNode* parent);
  // `first` and `second` in one new arena text.
  std::string_view joined(std::string_view first, std::string_view second);
  PageNode* make_element(std::string_view tag, const xmlChar** attributes);
  void release(const OpenElement& open, const PageNode* block_ancestor);
  void initialize_languages(const xmlChar** attributes);
  ContentKind block_kind(const PageNode* element) const;
  void locate(std::int64_t element_ordinal, ContentKind kind, std::optional<PageUnit>& unit);
  void spool(std::int64_t ordinal, SpoolCategory category, std::optional<PageUnit> unit);
  // Forgets the page read so far: it is read again from its start in another encoding.
  void restart();
  NumberedUnit hand_out(PageUnit unit);

  std::optional<std::string> target_locale_;
  std::string given_source_locale_;
  PageLanguages languages_;
  bool languages_known_ = false;
  std::unique_ptr<PendingSpool> spool_;
  htmlSAXHandler sax_{};
  PushFeed feed_{&sax_, nullptr, this};
  bool finished_ = false;

  std::int64_t index_ = 0;
  std::int64_t event_ordinal_ = 0;
  bool in_head_ = false;
  bool head_emitted_ = false;
  std::vector<OpenElement> open_;
  std::vector<PageNode*> open_blocks_;
  PageArena arena_;
  std::int64_t element_count_ = 0;
  std::deque<Ready> ready_;
  std::optional<PendingSpool::Pop> active_pop_;
  UnofferedText unoffered_;
};

}  // namespace pavix::html
