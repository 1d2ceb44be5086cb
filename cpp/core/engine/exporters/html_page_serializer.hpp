// Pass 2 of the HTML export: the events of libxml2's HTML push parser (no tree is built) are
// written out at once as HTML, while the mappings of pass 1 are walked in ordinal order. At
// a mapped element the translation goes into the content attribute (meta), the alt attribute
// (img) or the element's content (blocks), and the source content it replaces is dropped.
// The page is normalised on the way: one "<!DOCTYPE html>", the page language on the html
// element, a UTF-8 declaration, escaped text and attributes, and comments and processing
// instructions that cannot end early.
#pragma once

#include <libxml/HTMLparser.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "exporters/html_export.hpp"
#include "exporters/json_i18n_output.hpp"
#include "html/push_feed.hpp"

namespace pavix::exporters {

struct PageMapping {
  std::int64_t ordinal = 0;
  int kind = 0;
  std::string tag;
  std::string unit_id;
  std::optional<std::string> target, rendered;
  // An image's alt translation the translation of its block has already written.
  bool written_by_block = false;
};

// Yields the next mapping in ascending ordinal order, or none at the end.
using MappingSource = std::function<std::optional<PageMapping>()>;

class HtmlPageSerializer {
 public:
  // `encoding` is the one pass 1 read the page in; `label` names the page in errors.
  HtmlPageSerializer(DescriptorSink& sink, MappingSource mappings, CancellationCheck check,
                     std::optional<std::string> target_locale, std::string encoding,
                     std::string label);
  ~HtmlPageSerializer();
  HtmlPageSerializer(const HtmlPageSerializer&) = delete;
  HtmlPageSerializer& operator=(const HtmlPageSerializer&) = delete;

  // Bytes of the page, cut anywhere; then `finish` once.
  void feed(const char* bytes, std::size_t size);
  void finish();

 private:
  struct Frame {
    std::string tag;
    // Not written, nor its text: an inline element inside a translated block, which the
    // translation holds. The elements inside it that are not inline are written all the same.
    bool hidden = false;
    int translated_kind = -1;  // none
    // A paragraph libxml2 implied for text outside any element: its text is written, it not.
    bool implied = false;
    // The translation of a block with child elements, waiting for the place where the
    // block's own text starts: its first text that is not white space, or (with inline
    // content) its first inline child. Text and children before that place stay.
    std::optional<std::string> waiting{};
    // In a translated block: the white space its dropped text ended with, which stood before
    // a comment or instruction that comes next.
    std::string space_before_kept{};
    // In a translated block: the stretches of its translation after the elements its text runs
    // around, each written after the next such element, or run of them with white space only
    // between (as the reader makes one code of them): due once one has ended, and written when
    // anything but white space or another such element comes. The white space met meanwhile
    // waits: it stands between two of the run, or it starts the stretch, which holds it.
    std::vector<std::string> stretches{};
    std::size_t next_stretch = 0;
    bool stretch_due = false;
    std::string held_space{};
    // An element a translated block's text runs around: the index of that block's frame.
    std::optional<std::size_t> stretch_owner{};
  };
  static void on_start(void* context, const xmlChar* name, const xmlChar** attributes);
  static void on_end(void* context, const xmlChar* name);
  static void on_text(void* context, const xmlChar* text, int length);
  static void on_comment(void* context, const xmlChar* text);
  static void on_pi(void* context, const xmlChar* target, const xmlChar* data);
  static void on_doctype(void* context, const xmlChar* name, const xmlChar* public_id,
                         const xmlChar* system_id);
  template <class Body>
  static void guarded(void* context, Body body);

  void start(std::string name, const xmlChar** attributes, bool implied);
  void end(std::string name);
  // Writes the end tag of the innermost open element (none for void or hidden ones).
  void close_frame();
  void text(std::string_view value);
  // Writes the translation waiting in the innermost frame.
  void place_translation();
  // The frame of the translated block whose text runs around an element starting now, when
  // that block has a stretch for after it.
  std::optional<std::size_t> stretch_owner() const;
  // The translated block whose stretch is due where the next event stands, if any.
  std::optional<std::size_t> due_block() const;
  void write_due_stretch(std::size_t block);
  // A comment or instruction of a translated block stays. The translation of a block with
  // inline children holds those after the place it is written at (the reader put them beside
  // its codes); in any other block they are written where they come, after the translation.
  bool held_by_translation() const;
  void write_kept(const std::string& markup);
  void comment(std::string_view value);
  void pi(std::string_view target, std::string_view data);
  void doctype();
  bool silenced() const;
  const PageMapping* mapping_for(std::int64_t ordinal, const std::string& tag);

  DescriptorSink& sink_;
  std::string label_;
  MappingSource mappings_;
  CancellationCheck check_;
  std::optional<std::string> target_locale_;
  std::optional<PageMapping> next_mapping_, consumed_;
  std::int64_t ordinal_ = 0;
  std::vector<Frame> frames_;
  bool doctype_written_ = false, encoding_declared_ = false;
  htmlSAXHandler sax_{};
  html::PushFeed feed_{&sax_, this, nullptr};
};

}  // namespace pavix::exporters
