/*
 * Streams a document through once, hands each record to a RecordHandler as a tree and writes the
 * result. Rewriter::run() pulls nodes and dispatches them; records_ and copied_ decide whether a
 * node joins the record being collected or counts as surrounding markup. When the original's
 * encoding can be kept, PrologSource gives the same input to the parser and to original_, and a
 * tag scanner locates the tags the parser reports, so unchanged stretches can be copied. Otherwise
 * the output is serialised from the parsed nodes as UTF-8.
 */
#include "regen/xml_record_rewriter.hpp"

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "regen/xml_copied_elements.hpp"
#include "regen/xml_encoding.hpp"
#include "regen/xml_prolog.hpp"
#include "regen/xml_pull_reader.hpp"
#include "regen/xml_tag_scanner.hpp"

namespace pavix::regen::xml {

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
// Nodes read between two polls outside records.
constexpr unsigned kPollEvery = 1024;

const char* chars(const xmlChar* text) {
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// ----------------------------------------------------------------------------------------
// Input: the prolog read ahead, then the rest of the source.

class PrologSource final : public io::ByteSource {
 public:
  explicit PrologSource(io::ByteSource& source) : source_(source) {
    head_.resize(kPrologBytes);
    std::size_t filled = 0;
    // A source may return fewer bytes than asked for, so reading goes on until the head is full or
    // a read returns 0. A short document leaves a shorter head.
    while (filled < head_.size()) {
      const std::size_t got = source_.read(head_.data() + filled, head_.size() - filled);
      if (got == 0) break;
      filled += got;
    }
    head_.resize(filled);
  }

  const std::string& head() const { return head_; }

  // Every byte read from now on is also appended to `copy`, as UTF-8 through `decoder` when
  // one is given.
  void keep_copy(std::string* copy, Transcoder* decoder = nullptr) {
    copy_ = copy;
    decoder_ = decoder;
  }

  std::size_t read(char* destination, std::size_t capacity) override {
    std::size_t count = 0;
    // The head is replayed before the source is asked again. One call never mixes the two, so a
    // read at the end of the head may return less than the capacity although more input follows.
    if (offset_ < head_.size()) {
      count = std::min(capacity, head_.size() - offset_);
      std::memcpy(destination, head_.data() + offset_, count);
      offset_ += count;
    } else {
      count = source_.read(destination, capacity);
    }
    // The copy grows as bytes are handed out, so it holds whatever the parser has seen so far, and
    // often some bytes beyond the current node. A count of 0 tells the decoder that the input has
    // ended.
    if (copy_ != nullptr) {
      if (decoder_ != nullptr)
        decoder_->decode(std::string_view(destination, count), *copy_, count == 0);
      else
        copy_->append(destination, count);
    }
    return count;
  }

 private:
  io::ByteSource& source_;
  std::string head_;
  std::size_t offset_ = 0;
  std::string* copy_ = nullptr;
  Transcoder* decoder_ = nullptr;
};

bool equals_ignoring_case(std::string_view left, std::string_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Whether the original is UTF-8, the output's encoding: then everything but the records the
// rewrite changed is copied from it byte for byte.
bool is_utf8(std::string_view head) {
  // The byte order mark is removed first, because declared_encoding() expects "<?xml" at offset 0.
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE")) return false;
  // A zero among the first two bytes means wider code units: in UTF-16 without a byte order mark,
  // '<' is 00 3C or 3C 00.
  if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0')) return false;
  if (head.starts_with("\x4C\x6F\xA7\x94")) return false;  // EBCDIC "<?xm"
  const std::string encoding = declared_encoding(head);
  return equals_ignoring_case(encoding, "utf-8") || equals_ignoring_case(encoding, "utf8");
}

// libxml2's pull reader with CDATA sections delivered as text.
class Reader : public XmlPullReader {
 public:
  explicit Reader(PrologSource& source)
      : XmlPullReader(source, ErrorCode::xml_not_well_formed, "XML document", XML_PARSE_NOCDATA) {}
};

// ----------------------------------------------------------------------------------------
// Nodes of the reader as record nodes.

QName name_of(const xmlChar* local, const xmlNs* ns) {
  QName name;
  name.local = chars(local);
  if (ns != nullptr) {
    name.prefix = chars(ns->prefix);
    name.href = chars(ns->href);
    name.has_namespace = true;
  }
  return name;
}

bool has_entity_reference(const xmlAttr* attribute) {
  for (const xmlNode* part = attribute->children; part != nullptr; part = part->next)
    if (part->type == XML_ENTITY_REF_NODE) return true;
  return false;
}

// Builds a Node without children from the reader's current element. The strings are copied, so the
// Node stays usable after the reader has moved on and released its own.
std::unique_ptr<Node> element_of(const xmlNode* source) {
  auto element = Node::element(name_of(source->name, source->ns));
  for (const xmlNs* ns = source->nsDef; ns != nullptr; ns = ns->next)
    element->namespaces.push_back({chars(ns->prefix), chars(ns->href)});
  for (const xmlAttr* attribute = source->properties; attribute != nullptr;
       attribute = attribute->next) {
    // xmlNodeGetContent() allocates the string, so it is copied into the attribute and then
    // released with xmlFree().
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    element->attributes.push_back({name_of(attribute->name, attribute->ns), chars(value), {}});
    xmlFree(value);
    // The value alone cannot show where an entity reference stood, so the markup is rebuilt part
    // by part. For v="x&e;y" the parts are x, the reference e and y, giving x&e;y, which
    // write_element() emits in place of the escaped value.
    if (has_entity_reference(attribute)) {
      std::string& markup = element->attributes.back().markup;
      for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
        if (part->type == XML_ENTITY_REF_NODE) {
          markup += '&';
          markup += chars(part->name);
          markup += ';';
        } else {
          append_escaped_attribute(chars(part->content), markup);
        }
      }
    }
  }
  return element;
}

// The length an attribute adds to a record: its expanded name ("{href}local") and value.
std::size_t attribute_characters(const Node& element) {
  std::size_t count = 0;
  for (const auto& attribute : element.attributes) {
    count += code_points(attribute.name.local) + code_points(attribute.value);
    // The 2 stands for the braces: local name id, value 42 and href urn:x count 2 + 2 + 5 + 2 =
    // 11.
    if (attribute.name.has_namespace) count += code_points(attribute.name.href) + 2;
  }
  return count;
}

class Rewriter {
 public:
  // The arguments are kept as references and a view, so they must outlive run(). encoding_ is
  // declared before faithful_ and therefore initialised first, which the initialiser of faithful_
  // relies on.
  Rewriter(PrologSource& source, XmlOutput& output, std::string_view record_name,
           RecordHandler& handler, const RecordLimits& limits, const Poll& poll)
      : source_(source),
        output_(output),
        record_name_(record_name),
        handler_(handler),
        limits_(limits),
        poll_(poll),
        encoding_(is_utf8(source.head()) ? std::nullopt : faithful_encoding(source.head())),
        faithful_(encoding_.has_value() || is_utf8(source.head())) {}

  void run() {
    // The copy is set up before the reader exists, so original_ begins with the document's first
    // byte and offsets can count from 0. With a decoder in between, original_, its offsets and the
    // output buffer are all UTF-8; the encoder converts back when output_ is flushed.
    if (encoding_) {
      decoder_.emplace(*encoding_, true);
      encoder_.emplace(*encoding_, false);
      output_.encode_with(&*encoder_);
      source_.keep_copy(&original_, &*decoder_);
    } else if (faithful_)
      source_.keep_copy(&original_);
    else
      output_.buffer() += "<?xml version='1.0' encoding='utf-8'?>\n";
    Reader reader(source_);
    unsigned since_poll = 0;
    while (true) {
      if (poll_ && ++since_poll >= kPollEvery) {
        since_poll = 0;
        poll_();
      }
      if (!reader.read()) break;
      switch (reader.type()) {
        case XML_READER_TYPE_ELEMENT:
          start_element(reader);
          break;
        case XML_READER_TYPE_END_ELEMENT:
          end_element();
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          text(reader.value());
          break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
          entity_reference(reader.name());
          break;
        case XML_READER_TYPE_COMMENT:
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
          markup_node(reader);
          break;
        case XML_READER_TYPE_DOCUMENT_TYPE:
          write_doctype(reader.node());
          break;
        default:
          break;
      }
      // Outside a record, what lies up to the end of the last scanned tag is final and can leave
      // memory. Text and comments behind that tag stay in original_ until a later tag, or the end
      // of the document, settles them.
      if (faithful_ && records_.empty() && record_ == nullptr) copy_settled(scan_);
      discarded_.clear();
      output_.maybe_flush();
    }
    if (!records_.empty() || !copied_.empty()) throw_error(ErrorCode::xml_document_unclosed);
    // Records do not set seen_root_, so a document whose root element is itself a record ends here
    // too.
    if (!seen_root_) throw_error(ErrorCode::xml_document_without_root);
    if (faithful_) {
      // The parser may stop before it has taken the whole input. These reads append the tail to
      // original_ through keep_copy(), so the contents of the local array are not needed.
      char rest[1 << 14];
      while (source_.read(rest, sizeof rest) > 0) {
      }
      copy_settled(base_ + original_.size());
      output_.flush();
      return;
    }
    // Comments and processing instructions after the root were held back by markup_node() and are
    // written now in document order.
    for (const std::string& chunk : epilog_) {
      if (poll_) poll_();
      output_.buffer() += chunk;
      output_.maybe_flush();
    }
    output_.flush();
  }

 private:
  void check_record_size() const {
    // Both limits are inclusive: a record with exactly the permitted number is accepted.
    if (record_nodes_ > limits_.elements)
      throw_error(ErrorCode::xml_record_too_many_elements, limits_.elements);
    if (record_characters_ > limits_.characters) throw_error(ErrorCode::xml_record_text_limit);
  }

  // The next tag of the original, which must be the one the parser reported.
  ScannedTag scan(bool closing) {
    // Positions are absolute, while next_tag() works on what is left in original_. With base_ 1000
    // and scan_ 1010 the search starts at index 10, and a tag found at 15 to 20 is returned as
    // 1015 to 1020. A missing tag or one of the wrong kind stops the run, since copying would
    // otherwise continue from the wrong place.
    const std::optional<ScannedTag> tag = next_tag(original_, scan_ - base_);
    if (!tag.has_value() || tag->closing != closing) throw_error(ErrorCode::xml_markup_not_located);
    ScannedTag located = *tag;
    located.begin += base_;
    located.end += base_;
    scan_ = located.end;
    return located;
  }

  // Copies the original's bytes up to the absolute offset `end` to the output.
  void copy_settled(std::size_t end) {
    // `end` must not lie before base_. With base_ 100 and end 130, 30 bytes are moved to the
    // output. Because base_ advances by the amount erased, spans and scan_ remain valid as
    // absolute offsets.
    output_.buffer().append(original_, 0, end - base_);
    original_.erase(0, end - base_);
    base_ = end;
  }

  // When the original is copied, the serialised form of surrounding markup goes into a scratch
  // string that run() clears after each node. CopiedElements is still driven in that mode, as it
  // works on scope_ and supplies the node for element_ended().
  std::string& sink() { return faithful_ ? discarded_ : output_.buffer(); }

  void start_element(const Reader& reader) {
    const bool empty = reader.empty_element();
    std::unique_ptr<Node> element = element_of(reader.node());
    std::size_t tag_end = 0;
    if (faithful_) {
      const ScannedTag tag = scan(false);
      tag_end = tag.end;
      // What precedes the record is written first, so original_ begins exactly at the record's
      // start tag and finish_record() can copy or replace the record as one piece.
      if (records_.empty() && element->name.local == record_name_) {
        copy_settled(tag.begin);
      }
      // The end tag's range provisionally repeats the start tag's. For an empty element it stays
      // so; for others end_element() fills in the real range.
      element->span = SourceSpan{tag.begin, tag.end, tag.begin, tag.end, empty};
    }
    // This test comes before the name test, so an element with the record name inside a record is
    // ordinary content, not a record of its own.
    if (!records_.empty()) {
      ++record_nodes_;
      record_characters_ += attribute_characters(*element);
      // The limits are checked as the record grows, so an oversized one is refused before the
      // whole of it is in memory.
      check_record_size();
      Node* parent = records_.back();
      parent->children.push_back(std::move(element));
      // The stack holds plain pointers into the tree. They survive further insertions because
      // children are owned through unique_ptr and the nodes themselves do not move. An empty
      // element is not pushed, since libxml2 reports no end for it.
      if (!empty) records_.push_back(parent->children.back().get());
      return;
    }
    if (element->name.local == record_name_) {
      if (poll_) poll_();
      // The record element itself counts as the first node.
      record_nodes_ = 1;
      record_characters_ = attribute_characters(*element);
      check_record_size();
      record_ = std::move(element);
      if (empty)
        finish_record(tag_end);
      else
        records_.push_back(record_.get());
      return;
    }
    // No open ancestor means this is a top-level element, of which a document may have one.
    if (copied_.empty()) {
      if (seen_root_) throw_error(ErrorCode::xml_multiple_roots);
      seen_root_ = true;
    }
    // The handler is told before the element is moved into its frame.
    handler_.element_started(*element);
    open_frame(std::move(*element));
    if (empty) close_frame();
  }

  void end_element() {
    std::size_t tag_end = 0;
    if (faithful_) {
      const ScannedTag tag = scan(true);
      tag_end = tag.end;
      if (!records_.empty()) {
        records_.back()->span->end_begin = tag.begin;
        records_.back()->span->end_end = tag.end;
      }
    }
    if (!records_.empty()) {
      records_.pop_back();
      // Popping the last open element completes the record; record_ still owns the tree.
      if (records_.empty()) finish_record(tag_end);
      return;
    }
    if (copied_.empty()) throw_error(ErrorCode::xml_events_not_nested);
    close_frame();
  }

  // `end` is the absolute offset just past the record in the original (when copying it).
  void finish_record(std::size_t end) {
    // scope_ holds the bindings outside the record; the record's own declarations are still on its
    // node.
    const bool changed = handler_.rewrite(*record_, scope_);
    if (faithful_ && !changed) {
      copy_settled(end);
    } else if (faithful_) {
      // The check runs before anything is appended, so a record that cannot be encoded leaves no
      // partial markup in the buffer.
      if (encoder_) check_encodable(*record_);
      splice(*record_, scope_, output_.buffer());
      // splice() reads from original_, so the record's old bytes can be dropped only after it has
      // finished.
      original_.erase(0, end - base_);
      base_ = end;
    } else {
      write_record(*record_, scope_, output_.buffer());
    }
    record_.reset();
  }

  // Writes a rewritten element of the original: its bytes, except the content of each
  // element whose content the rewrite replaced and the nodes it added.
  void splice(const Node& node, const NamespaceScope& scope, std::string& out) const {
    const SourceSpan& at = *node.span;
    const auto copy = [&](std::size_t from, std::size_t to) {
      out.append(original_, from - base_, to - from);
    };
    // Declarations of this element join a copy of the scope, so nodes written below it need not
    // repeat them and siblings are unaffected.
    NamespaceScope inner = scope;
    inner.push(node.namespaces);
    // An empty element has no end tag to copy, so if it gained children one is written from its
    // name after them.
    const bool reopened = at.empty && !node.children.empty();
    if (reopened) {
      // "<a .../>" that now has content: its start tag as written, opened.
      std::string_view tag(original_.data() + (at.start_begin - base_),
                           at.start_end - at.start_begin - 2);
      out += tag;
      out += '>';
    } else {
      copy(at.start_begin, at.start_end);
    }
    // The cursor marks how far the original has been used. In <r>a<b>x</b>c</r> it starts at 3, 3
    // to 4 is copied, b is spliced from 4 to 12, then 12 to 13 is copied, followed by the end tag.
    // Original text and comments are therefore carried over by position, without being visited as
    // children.
    std::size_t cursor = at.start_end;
    for (const auto& child : node.children) {
      // Nodes written here do not move the cursor. An added node lands directly behind the
      // preceding original child element, ahead of any text that followed that element.
      if (node.content_replaced || child->added) {
        write_record(*child, inner, out);
      } else if (child->kind == NodeKind::element && child->span.has_value()) {
        copy(cursor, child->span->start_begin);
        splice(*child, inner, out);
        cursor = child->span->end_end;
      }
    }
    if (reopened) {
      out += "</";
      append_qname(node.name, out);
      out += '>';
    } else if (!at.empty) {
      // Replaced content has already been written from the children, so the old bytes up to the
      // end tag are left out.
      if (!node.content_replaced) copy(cursor, at.end_begin);
      copy(at.end_begin, at.end_end);
    }
  }

  // Names, comments and processing instructions of a rewritten record have no character
  // references: each must be written in the original's encoding as it stands.
  void check_encodable(const Node& node) {
    const auto refuse = [&](std::string_view what) {
      throw_error(ErrorCode::xml_record_character_unencodable, handler_.record_label(),
                  encoder_->encoding(), what);
    };
    const auto holds = [&](const QName& name) {
      return encoder_->holds(name.prefix) && encoder_->holds(name.local);
    };
    switch (node.kind) {
      case NodeKind::comment:
        if (!encoder_->holds(node.text)) refuse("comment");
        return;
      case NodeKind::processing_instruction:
        if (!encoder_->holds(node.name.local) || !encoder_->holds(node.text))
          refuse("processing instruction");
        return;
      case NodeKind::element:
        if (!holds(node.name)) refuse("element name");
        for (const auto& attribute : node.attributes)
          if (!holds(attribute.name)) refuse("attribute name");
        for (const auto& declaration : node.namespaces)
          if (!encoder_->holds(declaration.prefix)) refuse("namespace prefix");
        for (const auto& child : node.children) check_encodable(*child);
        return;
      // Text needs no check, because a character the encoding lacks can be written there as a
      // character reference.
      default:
        return;
    }
  }

  // Inside a record, neighbouring pieces are merged into one text node by append_text(). Text
  // outside the root is not handled here: it is dropped when re-serialising and travels with
  // original_ when copying.
  void text(std::string_view value) {
    if (!records_.empty()) {
      record_characters_ += code_points(value);
      check_record_size();
      records_.back()->append_text(value);
    } else if (!copied_.empty()) {
      append_escaped_text(value, sink());
    }
  }

  void entity_reference(std::string_view name) {
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::entity_reference;
    node->name.local = std::string(name);
    if (!records_.empty())
      records_.back()->children.push_back(std::move(node));
    else if (!copied_.empty())
      write_node(*node, sink());
  }

  void markup_node(const Reader& reader) {
    auto node = std::make_unique<Node>();
    node->kind = reader.type() == XML_READER_TYPE_COMMENT ? NodeKind::comment
                                                          : NodeKind::processing_instruction;
    if (node->kind == NodeKind::processing_instruction) node->name.local = reader.name();
    node->text = reader.value();
    if (!records_.empty()) {
      ++record_nodes_;
      record_characters_ += code_points(node->text);
      check_record_size();
      records_.back()->children.push_back(std::move(node));
    } else if (!copied_.empty() || !seen_root_) {
      write_node(*node, sink());
    } else {
      // After the root no further tag settles the bytes, so this material stays in memory until
      // the end, in epilog_ or in original_. It is counted in both modes to bound that; storing
      // the chunk is needed only when re-serialising.
      std::string chunk;
      write_node(*node, chunk);
      epilog_bytes_ += chunk.size();
      if (epilog_bytes_ > limits_.epilog_bytes) throw_error(ErrorCode::xml_epilog_too_large);
      if (!faithful_) epilog_.push_back(std::move(chunk));
    }
  }

  // The declaration as the parser read it, internal subset included, in UTF-8.
  void write_doctype(xmlNode* declaration) {
    // When the original is copied, its document type declaration is already among the copied
    // bytes.
    if (faithful_ || declaration == nullptr) return;
    xmlBuffer* written = xmlBufferCreate();
    if (written == nullptr) throw std::bad_alloc();
    const int length = xmlNodeDump(written, declaration->doc, declaration, 0, 0);
    if (length >= 0) output_.buffer().append(chars(xmlBufferContent(written)));
    // The buffer is released before the length is tested, so the error path frees it too.
    xmlBufferFree(written);
    if (length < 0) throw_error(ErrorCode::doctype_unwritable);
    output_.buffer() += '\n';
  }

  void open_frame(Node element) { copied_.open(std::move(element), scope_, sink()); }

  void close_frame() { handler_.element_ended(copied_.close(scope_, sink())); }

  PrologSource& source_;
  XmlOutput& output_;
  std::string_view record_name_;
  RecordHandler& handler_;
  const RecordLimits& limits_;
  const Poll& poll_;

  CopiedElements copied_;
  NamespaceScope scope_;
  bool seen_root_ = false;
  // Owns the tree that records_ points into; set from a record's start until finish_record()
  // resets it.
  std::unique_ptr<Node> record_;
  std::vector<Node*> records_;  // the open elements of the record being collected
  std::size_t record_nodes_ = 0;
  std::size_t record_characters_ = 0;
  std::vector<std::string> epilog_;
  std::size_t epilog_bytes_ = 0;

  // A UTF-8 original is copied: `original_` holds its bytes from the absolute offset `base_`
  // on, not yet written or dropped; `scan_` is where the next tag is looked for. The markup
  // the copied elements would write goes to `discarded_`.
  // An original in another encoding that is copied too: read as UTF-8, written back in it.
  const std::optional<std::string> encoding_;
  const bool faithful_;
  std::optional<Transcoder> decoder_;
  std::optional<Transcoder> encoder_;
  std::string original_;
  std::size_t base_ = 0;
  std::size_t scan_ = 0;
  std::string discarded_;
};

}  // namespace

// Called between nodes, so the buffer can grow past the threshold of 65536 bytes by the size of
// one large node or record.
void XmlOutput::maybe_flush() {
  if (buffer_.size() >= kFlushBytes) flush();
}

void XmlOutput::flush() {
  if (encoder_ != nullptr) {
    encoded_.clear();
    encoder_->encode(buffer_, encoded_);
    io::write_all(descriptor_, encoded_, "XML file");
  } else {
    io::write_all(descriptor_, buffer_, "XML file");
  }
  // The buffer is cleared only after the write has returned; if the write throws, the bytes are
  // still there.
  buffer_.clear();
}

void rewrite_xml_records(io::ByteSource& input, XmlOutput& output, std::string_view record_name,
                         RecordHandler& handler, const RecordLimits& limits, const Poll& poll) {
  // The constructor reads the head, which the Rewriter needs at once to choose between copying and
  // re-serialising.
  PrologSource source(input);
  Rewriter(source, output, record_name, handler, limits, poll).run();
}

}  // namespace pavix::regen::xml
