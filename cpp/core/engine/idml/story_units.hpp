// The units of one IDML Story: libxml2's XML push parser (no network, no entities, no DTD)
// builds the Story's tree as bytes are fed, and every ParagraphStyleRange (in any namespace)
// becomes one unit when its end tag arrives, then is emptied so that memory stays bounded.
// The exporter finds paragraphs again through these ids: "<story name>:p<N>", N counting the
// paragraphs of the Story that gave a unit, in the order of their end tags.
#pragma once

#include <libxml/parser.h>

#include <deque>
#include <exception>
#include <optional>
#include <string>

#include "inline_codes/segment_codes.hpp"

namespace pavix::idml {

struct StoryUnit {
  std::string id;
  std::string source;
  inline_codes::SegmentContent content;  // structured only when a run carries a style
  std::string story;                     // the Story's entry name
};

// "Stories/Story_u1.xml" -> "Story_u1".
std::string story_name(std::string_view entry_name);

// The text of one run: Content text (around instructions and comments inside it) and a
// line feed per Br, in document order.
std::string collect_content_text(const xmlNode* element);

// The unit of one paragraph element, or none.
std::optional<StoryUnit> extract_paragraph(const xmlNode* paragraph, const std::string& story,
                                           const std::string& entry_name, std::size_t number);

class StoryPass {
 public:
  explicit StoryPass(std::string entry_name);
  ~StoryPass();
  StoryPass(const StoryPass&) = delete;
  StoryPass& operator=(const StoryPass&) = delete;

  // Throws ValueError for XML that is not well-formed.
  void feed(const char* bytes, std::size_t size);
  void finish();
  std::optional<StoryUnit> next();

 private:
  static void on_end(void* context, const xmlChar* localname, const xmlChar* prefix,
                     const xmlChar* uri);
  void paragraph_ended(xmlNode* paragraph);
  void check();

  std::string entry_name_, story_name_;
  xmlSAXHandler sax_{};
  xmlParserCtxtPtr parser_ = nullptr;
  std::size_t reported_ = 0;  // paragraphs ended so far
  std::size_t number_ = 0;    // paragraphs that gave a unit
  std::deque<StoryUnit> ready_;
  std::exception_ptr pending_;
};

}  // namespace pavix::idml
