/*
 * Turns the bytes of one Story into units while libxml2 builds its tree. The caller feeds chunks
 * and drains next() in between; inside a chunk, each paragraph's end tag reaches on_end(), and
 * paragraph_ended() queues the unit and frees the paragraph's content. An exception raised there
 * waits in pending_ until check() rethrows it after the chunk. finish() has to follow the last
 * chunk, because only the end of input shows that a document was cut short.
 */
#include "idml/story_units.hpp"

#include <libxml/SAX2.h>

#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/interpreter_space.hpp"

namespace pavix::idml {
namespace {

constexpr std::string_view kNoCharacterStyle = "CharacterStyle/$ID/[No character style]";
// Every this many paragraphs, the siblings before the finished one are dropped as well.
constexpr std::size_t kReleaseEvery = 256;

bool named(const xmlNode* node, const char* local_name) {
  return node->type == XML_ELEMENT_NODE && node->name &&
         std::strcmp(reinterpret_cast<const char*>(node->name), local_name) == 0;
}

void drop(xmlNode* node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

// The text children of a Content element, those after a child element left out.
void content_text(const xmlNode* content, std::string& out) {
  // Text after a child element is skipped until an instruction or comment switches it on again:
  // a<x/>b<?y?>c gives "ac".
  bool after_element = false;
  for (const xmlNode* child = content->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (!after_element && child->content) out += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      after_element = true;
    } else if (child->type == XML_PI_NODE || child->type == XML_COMMENT_NODE) {
      after_element = false;
    }
  }
}

// A nested paragraph (a table cell's, a footnote's) is a unit of its own: its text is never
// part of the paragraph around it.
void collect(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || named(child, "ParagraphStyleRange")) continue;
    if (named(child, "Content")) {
      content_text(child, out);
    } else if (named(child, "Br")) {
      out += '\n';
    }
    // Elements of other names are searched too, so Content inside a wrapper still counts.
    collect(child, out);
  }
}

std::optional<std::string> own_attribute(const xmlNode* element, const char* name) {
  for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
    // An attribute with a namespace prefix is passed over even when its local name matches.
    if (attr->ns || std::strcmp(reinterpret_cast<const char*>(attr->name), name) != 0) continue;
    std::string value;
    // libxml2 may hold one value as several child nodes, so they are joined.
    for (const xmlNode* child = attr->children; child; child = child->next) {
      if (child->content) value += reinterpret_cast<const char*>(child->content);
    }
    return value;
  }
  return std::nullopt;
}

// Whether an element of the open chain above `node` is a paragraph.
bool inside_paragraph(const xmlNode* node) {
  for (const xmlNode* up = node->parent; up; up = up->parent) {
    if (named(up, "ParagraphStyleRange")) return true;
  }
  return false;
}

}  // namespace

std::string story_name(std::string_view entry_name) {
  if (entry_name.starts_with("Stories/")) entry_name.remove_prefix(8);
  if (entry_name.ends_with(".xml")) entry_name.remove_suffix(4);
  return std::string(entry_name);
}

std::string collect_content_text(const xmlNode* element) {
  std::string out;
  // collect() looks only below its node, so the element's own text or line feed is added first.
  if (named(element, "Content")) {
    content_text(element, out);
  } else if (named(element, "Br")) {
    out += '\n';
  }
  collect(element, out);
  return out;
}

std::optional<StoryUnit> extract_paragraph(const xmlNode* paragraph, const std::string& story,
                                           const std::string& entry_name, std::size_t number) {
  std::vector<const xmlNode*> runs;
  for (const xmlNode* child = paragraph->children; child; child = child->next) {
    // Only direct children are runs; a paragraph without one gives no unit, even if it holds
    // Content elsewhere.
    if (named(child, "CharacterStyleRange")) runs.push_back(child);
  }
  if (runs.empty()) return std::nullopt;
  StoryUnit unit;
  unit.id = story + ":p" + std::to_string(number);
  unit.story = entry_name;
  std::string plain;
  // A single run gets no codes whatever its style, since there is no other run to tell it apart
  // from.
  if (runs.size() == 1) {
    plain = collect_content_text(runs.front());
  } else {
    auto& content = unit.content;
    std::size_t code = 0, pair = 0;
    auto add_code = [&](std::string_view type, const std::string& pair_id) -> auto& {
      inline_codes::InlineCode record;
      record.id = "t" + std::to_string(code);
      record.type = std::string(type);
      // Position and order are both the code's index among the codes, not an offset in the text.
      record.position = record.order = code++;
      record.pair_id = pair_id;
      record.original_name = "CharacterStyleRange";
      content.parts.push_back({true, record.id});
      content.codes.push_back(std::move(record));
      return content.codes.back();
    };
    for (const xmlNode* run : runs) {
      const std::string style = own_attribute(run, "AppliedCharacterStyle").value_or("");
      std::string text = collect_content_text(run);
      // Skipped before any numbering, so an empty styled run leaves no gap in the code and pair
      // ids.
      if (text.empty()) continue;
      plain += text;
      if (style.empty() || style == kNoCharacterStyle) {
        content.parts.push_back({false, std::move(text)});
        continue;
      }
      // A plain run "A" and then a styled run "B" give the parts "A", t0, "B", t1, where t0 and t1
      // share pair0.
      const std::string pair_id = "pair" + std::to_string(pair++);
      add_code(inline_codes::kCustomOpen, pair_id).attributes = {{"style", style}};
      content.parts.push_back({false, std::move(text)});
      add_code(inline_codes::kCustomClose, pair_id);
    }
    content.structured = !content.codes.empty();
    // Without a styled run the parts are dropped, and the unit looks like that of a single run.
    if (!content.structured) content.parts.clear();
  }
  // Only the joined text is trimmed; the parts keep their outer white space.
  unit.source = std::string(text::strip_interpreter_space(plain));
  if (unit.source.empty()) return std::nullopt;
  unit.content.text = unit.source;
  return unit;
}

StoryPass::StoryPass(std::string entry_name)
    : entry_name_(std::move(entry_name)), story_name_(story_name(entry_name_)) {
  // Fills in the default tree-building callbacks, so it has to come before the changes below.
  xmlSAXVersion(&sax_, 2);
  sax_.endElementNs = &StoryPass::on_end;
  sax_.error = nullptr;
  sax_.warning = nullptr;
  sax_.serror = nullptr;
  // With null user data the callbacks receive the parser itself as context, which on_end() relies
  // on.
  parser_ = xmlCreatePushParserCtxt(&sax_, nullptr, nullptr, 0, nullptr);
  if (!parser_) throw std::bad_alloc();
  xmlCtxtUseOptions(parser_, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  parser_->_private = this;
}

StoryPass::~StoryPass() {
  // Freeing the parser context does not free the document it built.
  if (parser_->myDoc) xmlFreeDoc(parser_->myDoc);
  parser_->myDoc = nullptr;
  xmlFreeParserCtxt(parser_);
}

void StoryPass::check() {
  // The callback's own exception goes before a syntax error, which would otherwise hide the cause.
  if (pending_) {
    std::exception_ptr error = std::move(pending_);
    pending_ = nullptr;
    std::rethrow_exception(error);
  }
  if (!parser_->wellFormed) {
    const xmlError* error = xmlCtxtGetLastError(parser_);
    std::string message = error && error->message ? error->message : "XML syntax error";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (error) message += ", line " + std::to_string(error->line);
    throw_error(ErrorCode::idml_story_malformed, entry_name_, message);
  }
}

void StoryPass::feed(const char* bytes, std::size_t size) {
  xmlParseChunk(parser_, bytes, static_cast<int>(size), 0);
  check();
}

void StoryPass::finish() {
  xmlParseChunk(parser_, nullptr, 0, 1);
  check();
}

std::optional<StoryUnit> StoryPass::next() {
  if (ready_.empty()) return std::nullopt;
  StoryUnit unit = std::move(ready_.front());
  ready_.pop_front();
  return unit;
}

void StoryPass::on_end(void* context, const xmlChar* localname, const xmlChar* prefix,
                       const xmlChar* uri) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  // Read before the default handler runs, because that handler pops the element and moves
  // parser->node to its parent.
  xmlNode* element = parser->node;
  xmlSAX2EndElementNs(context, localname, prefix, uri);
  auto* self = static_cast<StoryPass*>(parser->_private);
  if (self->pending_ || !element ||
      std::strcmp(reinterpret_cast<const char*>(localname), "ParagraphStyleRange") != 0) {
    return;
  }
  try {
    self->paragraph_ended(element);
  } catch (...) {
    // A C++ exception must not unwind through libxml2's C frames, so it is stored and the parser
    // stopped.
    self->pending_ = std::current_exception();
    xmlStopParser(parser);
  }
}

void StoryPass::paragraph_ended(xmlNode* paragraph) {
  // The number moves on only when a unit results, so ids run p0, p1, p2 without gaps; a nested
  // paragraph ends first and takes the lower number.
  if (auto unit = extract_paragraph(paragraph, story_name_, entry_name_, number_)) {
    ++number_;
    ready_.push_back(std::move(*unit));
  }
  ++reported_;
  while (paragraph->children) drop(paragraph->children);
  // The emptied element itself stays in the tree for now, so the pointer is cleared to keep a
  // later free from releasing the attributes twice.
  xmlFreePropList(paragraph->properties);
  paragraph->properties = nullptr;
  // Dropping earlier siblings inside an open paragraph would take that paragraph's text.
  if (reported_ % kReleaseEvery == 0 && paragraph->parent &&
      paragraph->parent->type == XML_ELEMENT_NODE && !inside_paragraph(paragraph)) {
    while (paragraph->prev) drop(paragraph->prev);
  }
}

}  // namespace pavix::idml
