// One pass of the HTML reader over one page: libxml2's HTML push parser (recovering, no
// network) builds the tree as bytes are fed; start and end events number the blocks, images
// and head metadata, finished units wait in the pending spool until their place in the
// output comes, and finished elements are released so that the tree stays as small as the
// path to the current element. Units come out numbered "key:index" in output order: the
// head's metadata, the head's other units, then the body in document order of start tags.
// The result does not depend on how the bytes are cut into chunks.
#pragma once

#include <libxml/HTMLparser.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "html/element_units.hpp"
#include "html/pending_spool.hpp"
#include "html/push_feed.hpp"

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
  // Closes the spool.
  void close();

 private:
  struct RangePop {
    bool head;
    std::int64_t start, stop;
  };
  using Ready = std::variant<PageUnit, RangePop>;

  static void on_start(void* context, const xmlChar* name, const xmlChar** attributes);
  static void on_end(void* context, const xmlChar* name);
  void started(xmlNode* element);
  void ended(xmlNode* element);
  void release(xmlNode* element, const std::string& tag, const xmlNode* block_ancestor);
  void initialize_languages(const xmlNode* root);
  ContentKind block_kind(const xmlNode* element) const;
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
  std::vector<xmlNode*> open_blocks_;
  // Per open element that may give a unit: its place among the numbered events, and among
  // all element starts.
  struct Ordinals {
    std::int64_t event, element;
  };
  std::unordered_map<const xmlNode*, Ordinals> ordinals_;
  // Open paragraphs libxml2 implied for text outside any element: no blocks.
  std::unordered_set<const xmlNode*> implied_;
  // Open blocks that lost a direct child that is not inline.
  std::unordered_set<const xmlNode*> released_children_;
  std::int64_t element_count_ = 0;
  std::deque<Ready> ready_;
  std::optional<PendingSpool::Pop> active_pop_;
};

}  // namespace pavix::html
