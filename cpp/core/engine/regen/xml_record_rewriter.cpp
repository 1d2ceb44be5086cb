#include "regen/xml_record_rewriter.hpp"

#include <iconv.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix::regen::xml {

namespace {

// How much of the start of the input is searched for the document type declaration.
constexpr std::size_t kPrologBytes = std::size_t{1} << 20;
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
// Nodes read between two polls outside records.
constexpr unsigned kPollEvery = 1024;

const char* chars(const xmlChar* text) {
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// ----------------------------------------------------------------------------------------
// Input: the prolog read ahead, then the rest of the source.

class PrologSource {
 public:
  explicit PrologSource(io::ByteSource& source) : source_(source) {
    head_.resize(kPrologBytes);
    std::size_t filled = 0;
    while (filled < head_.size()) {
      const std::size_t got = source_.read(head_.data() + filled, head_.size() - filled);
      if (got == 0) break;
      filled += got;
    }
    head_.resize(filled);
  }

  const std::string& head() const { return head_; }

  std::size_t read(char* destination, std::size_t capacity) {
    if (offset_ < head_.size()) {
      const std::size_t count = std::min(capacity, head_.size() - offset_);
      std::memcpy(destination, head_.data() + offset_, count);
      offset_ += count;
      return count;
    }
    return source_.read(destination, capacity);
  }

 private:
  io::ByteSource& source_;
  std::string head_;
  std::size_t offset_ = 0;
};

// libxml2's pull reader: entities never resolved, no DTD or network resource loaded, CDATA
// sections delivered as text, white space reported, the library's size limits on.
class Reader {
 public:
  explicit Reader(PrologSource& source) : source_(source) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    reader_ = xmlReaderForIO(&Reader::read_callback, nullptr, this, nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOCDATA);
    if (reader_ == nullptr) throw std::bad_alloc();
    xmlTextReaderSetStructuredErrorHandler(
        reader_, reinterpret_cast<xmlStructuredErrorFunc>(&Reader::error_callback), this);
  }
  ~Reader() { xmlFreeTextReader(reader_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool read() {
    const int result = xmlTextReaderRead(reader_);
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
    if (result < 0 || !message_.empty())
      throw ValueError("XML document is not well-formed" +
                       (message_.empty() ? std::string() : ": " + message_));
    return result == 1;
  }
  int type() const { return xmlTextReaderNodeType(reader_); }
  bool empty_element() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  const xmlNode* node() const { return xmlTextReaderCurrentNode(reader_); }
  std::string_view name() const { return chars(xmlTextReaderConstName(reader_)); }
  std::string_view value() const { return chars(xmlTextReaderConstValue(reader_)); }

 private:
  static int read_callback(void* context, char* buffer, int length) {
    auto* self = static_cast<Reader*>(context);
    if (self->pending_) return -1;
    try {
      return static_cast<int>(self->source_.read(buffer, static_cast<std::size_t>(length)));
    } catch (...) {
      self->pending_ = std::current_exception();
      return -1;
    }
  }

  static void error_callback(void* context, const xmlError* error) {
    auto* self = static_cast<Reader*>(context);
    if (error == nullptr || error->level < XML_ERR_ERROR || !self->message_.empty()) return;
    self->message_ = error->message != nullptr ? error->message : "malformed XML";
    while (!self->message_.empty() && self->message_.back() == '\n') self->message_.pop_back();
    self->message_ += " (line " + std::to_string(error->line) + ")";
  }

  PrologSource& source_;
  xmlTextReader* reader_ = nullptr;
  std::exception_ptr pending_;
  std::string message_;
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

std::unique_ptr<Node> element_of(const xmlNode* source) {
  auto element = Node::element(name_of(source->name, source->ns));
  for (const xmlNs* ns = source->nsDef; ns != nullptr; ns = ns->next)
    element->namespaces.push_back({chars(ns->prefix), chars(ns->href)});
  for (const xmlAttr* attribute = source->properties; attribute != nullptr;
       attribute = attribute->next) {
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    element->attributes.push_back({name_of(attribute->name, attribute->ns), chars(value)});
    xmlFree(value);
  }
  return element;
}

// The length an attribute adds to a record: its expanded name ("{href}local") and value.
std::size_t attribute_characters(const Node& element) {
  std::size_t count = 0;
  for (const auto& attribute : element.attributes) {
    count += code_points(attribute.name.local) + code_points(attribute.value);
    if (attribute.name.has_namespace) count += code_points(attribute.name.href) + 2;
  }
  return count;
}

// ----------------------------------------------------------------------------------------
// Markup outside records, written as an incremental writer does: each element's start tag
// declares what the element adds to the bindings, sorted, and names take the prefix bound to
// their namespace; an element always gets an end tag.

struct FlatBinding {
  std::string href;
  std::optional<std::string> prefix;  // none for the default namespace
};

struct Frame {
  std::string end_tag;
  std::vector<FlatBinding> flat;
  std::size_t scope_bindings = 0;
  Node element;
};

FlatBinding* find_binding(std::vector<FlatBinding>& flat, std::string_view href) {
  for (auto& binding : flat)
    if (binding.href == href) return &binding;
  return nullptr;
}

struct NewDeclaration {
  std::string first;  // "" for the default namespace, "xmlns" for a prefix
  std::string second;
  std::string href;
  bool operator<(const NewDeclaration& other) const {
    return std::tie(first, second, href) < std::tie(other.first, other.second, other.href);
  }
};

std::optional<std::string> prefix_for(std::string_view href, std::vector<FlatBinding>& flat,
                                      std::vector<NewDeclaration>& declarations) {
  if (FlatBinding* binding = find_binding(flat, href)) return binding->prefix;
  for (int number = 0;; ++number) {
    std::string prefix = "ns" + std::to_string(number);
    const bool taken = std::any_of(flat.begin(), flat.end(), [&prefix](const FlatBinding& b) {
      return b.prefix.has_value() && *b.prefix == prefix;
    });
    if (taken) continue;
    declarations.push_back({"xmlns", prefix, std::string(href)});
    flat.push_back({std::string(href), prefix});
    return prefix;
  }
}

void append_prefixed(const std::optional<std::string>& prefix, std::string_view local,
                     std::string& out) {
  if (prefix.has_value() && !prefix->empty()) {
    out += *prefix;
    out += ':';
  }
  out += local;
}

class Rewriter {
 public:
  Rewriter(PrologSource& source, XmlOutput& output, std::string_view record_name,
           RecordHandler& handler, const RecordLimits& limits, const Poll& poll)
      : source_(source),
        output_(output),
        record_name_(record_name),
        handler_(handler),
        limits_(limits),
        poll_(poll) {}

  void run() {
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
        default:
          break;
      }
      output_.maybe_flush();
    }
    if (!records_.empty() || !frames_.empty())
      throw ValueError("XML document ended before all elements were closed");
    if (!seen_root_) throw ValueError("XML document does not contain a root element");
    for (const std::string& chunk : epilog_) {
      if (poll_) poll_();
      output_.buffer() += chunk;
      output_.maybe_flush();
    }
    output_.flush();
  }

 private:
  void check_record_size() const {
    if (record_nodes_ > limits_.elements)
      throw ValueError("XML record has more than " + std::to_string(limits_.elements) +
                       " elements");
    if (record_characters_ > limits_.characters)
      throw ValueError("XML record exceeds its regeneration text limit");
  }

  void start_element(const Reader& reader) {
    const bool empty = reader.empty_element();
    std::unique_ptr<Node> element = element_of(reader.node());
    if (!records_.empty()) {
      ++record_nodes_;
      record_characters_ += attribute_characters(*element);
      check_record_size();
      Node* parent = records_.back();
      parent->children.push_back(std::move(element));
      if (!empty) records_.push_back(parent->children.back().get());
      return;
    }
    if (element->name.local == record_name_) {
      if (poll_) poll_();
      record_nodes_ = 1;
      record_characters_ = attribute_characters(*element);
      check_record_size();
      record_ = std::move(element);
      if (empty)
        finish_record();
      else
        records_.push_back(record_.get());
      return;
    }
    if (frames_.empty()) {
      if (seen_root_) throw ValueError("XML document contains multiple roots");
      seen_root_ = true;
      write_doctype();
    }
    handler_.element_started(*element);
    open_frame(std::move(*element));
    if (empty) close_frame();
  }

  void end_element() {
    if (!records_.empty()) {
      records_.pop_back();
      if (records_.empty()) finish_record();
      return;
    }
    if (frames_.empty()) throw ValueError("XML event stream is not properly nested");
    close_frame();
  }

  void finish_record() {
    handler_.rewrite(*record_, scope_);
    write_record(*record_, scope_, output_.buffer());
    record_.reset();
  }

  void text(std::string_view value) {
    if (!records_.empty()) {
      record_characters_ += code_points(value);
      check_record_size();
      records_.back()->append_text(value);
    } else if (!frames_.empty()) {
      append_escaped_text(value, output_.buffer());
    }
  }

  void entity_reference(std::string_view name) {
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::entity_reference;
    node->name.local = std::string(name);
    if (!records_.empty())
      records_.back()->children.push_back(std::move(node));
    else if (!frames_.empty())
      write_node(*node, output_.buffer());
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
    } else if (!frames_.empty() || !seen_root_) {
      write_node(*node, output_.buffer());
    } else {
      std::string chunk;
      write_node(*node, chunk);
      epilog_bytes_ += chunk.size();
      if (epilog_bytes_ > limits_.epilog_bytes)
        throw ValueError("XML epilog exceeds its regeneration size limit");
      epilog_.push_back(std::move(chunk));
    }
  }

  void write_doctype() {
    const std::string_view doctype = find_doctype(source_.head());
    if (doctype.empty()) return;
    output_.buffer() += to_utf8(doctype, declared_encoding(source_.head()));
    output_.buffer() += '\n';
  }

  static std::string to_utf8(std::string_view text, const std::string& encoding) {
    iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
      throw ValueError("unknown encoding: " + encoding);
    std::string converted(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out = converted.data();
    std::size_t out_left = converted.size();
    const std::size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
      throw ValueError("the document type declaration cannot be decoded as " + encoding);
    converted.resize(converted.size() - out_left);
    return converted;
  }

  void open_frame(Node element) {
    Frame frame;
    frame.element = std::move(element);
    const Node& node = frame.element;
    // The bindings the element adds, one prefix per namespace (the last declared wins).
    std::vector<FlatBinding> own;
    for (const auto& declaration : node.namespaces) {
      if (declaration.href == kXmlNamespace) continue;
      const std::string* inherited = scope_.href_of(declaration.prefix);
      if (inherited != nullptr && *inherited == declaration.href) continue;
      std::optional<std::string> prefix;
      if (!declaration.prefix.empty()) prefix = declaration.prefix;
      if (FlatBinding* known = find_binding(own, declaration.href))
        known->prefix = prefix;
      else
        own.push_back({declaration.href, prefix});
    }
    std::vector<NewDeclaration> declarations;
    for (const auto& binding : own) {
      if (binding.prefix.has_value())
        declarations.push_back({"xmlns", *binding.prefix, binding.href});
      else
        declarations.push_back({"", "xmlns", binding.href});
    }
    frame.flat = own;
    if (!frames_.empty()) {
      for (const auto& inherited : frames_.back().flat) {
        FlatBinding* known = find_binding(frame.flat, inherited.href);
        if (known == nullptr)
          frame.flat.push_back(inherited);
        else if (!known->prefix.has_value())
          known->prefix = inherited.prefix;
      }
    }
    std::optional<std::string> prefix;
    if (node.name.has_namespace) prefix = prefix_for(node.name.href, frame.flat, declarations);
    std::vector<std::pair<std::optional<std::string>, const Attribute*>> attributes;
    for (const auto& attribute : node.attributes) {
      std::optional<std::string> attribute_prefix;
      if (attribute.name.has_namespace && attribute.name.href == kXmlNamespace)
        attribute_prefix = "xml";
      else if (attribute.name.has_namespace)
        attribute_prefix = prefix_for(attribute.name.href, frame.flat, declarations);
      attributes.emplace_back(std::move(attribute_prefix), &attribute);
    }
    std::sort(declarations.begin(), declarations.end());

    std::string& out = output_.buffer();
    out += '<';
    append_prefixed(prefix, node.name.local, out);
    for (const auto& declaration : declarations) {
      out += ' ';
      append_prefixed(declaration.first, declaration.second, out);
      out += "=\"";
      append_escaped_attribute(declaration.href, out);
      out += '"';
    }
    for (const auto& [attribute_prefix, attribute] : attributes) {
      out += ' ';
      append_prefixed(attribute_prefix, attribute->name.local, out);
      out += "=\"";
      append_escaped_attribute(attribute->value, out);
      out += '"';
    }
    out += '>';
    frame.end_tag = "</";
    append_prefixed(prefix, node.name.local, frame.end_tag);
    frame.end_tag += '>';
    frame.scope_bindings = node.namespaces.size();
    scope_.push(node.namespaces);
    frames_.push_back(std::move(frame));
  }

  void close_frame() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    output_.buffer() += frame.end_tag;
    scope_.pop(frame.scope_bindings);
    handler_.element_ended(frame.element);
  }

  PrologSource& source_;
  XmlOutput& output_;
  std::string_view record_name_;
  RecordHandler& handler_;
  const RecordLimits& limits_;
  const Poll& poll_;

  std::vector<Frame> frames_;
  NamespaceScope scope_;
  bool seen_root_ = false;
  std::unique_ptr<Node> record_;
  std::vector<Node*> records_;  // the open elements of the record being collected
  std::size_t record_nodes_ = 0;
  std::size_t record_characters_ = 0;
  std::vector<std::string> epilog_;
  std::size_t epilog_bytes_ = 0;
};

}  // namespace

void XmlOutput::maybe_flush() {
  if (buffer_.size() >= kFlushBytes) flush();
}

void XmlOutput::flush() {
  std::size_t written = 0;
  while (written < buffer_.size()) {
    const ssize_t wrote = ::write(descriptor_, buffer_.data() + written, buffer_.size() - written);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      throw OSError(error_number,
                    std::string("cannot write the XML file: ") + std::strerror(error_number));
    }
    written += static_cast<std::size_t>(wrote);
  }
  buffer_.clear();
}

void rewrite_xml_records(io::ByteSource& input, XmlOutput& output, std::string_view record_name,
                         RecordHandler& handler, const RecordLimits& limits, const Poll& poll) {
  PrologSource source(input);
  Rewriter(source, output, record_name, handler, limits, poll).run();
}

std::string_view find_doctype(std::string_view head) {
  const std::size_t start = head.find("<!DOCTYPE");
  if (start == std::string_view::npos) return {};
  // Only declarations, processing instructions and comments may come before it.
  for (std::size_t at = head.find('<'); at < start; at = head.find('<', at + 1)) {
    const std::string_view rest = head.substr(at);
    if (rest.substr(0, 2) != "<?" && rest.substr(0, 4) != "<!--") return {};
  }
  char quote = 0;
  int depth = 0;
  for (std::size_t at = start + 9; at < head.size(); ++at) {
    const char byte = head[at];
    if (quote != 0) {
      if (byte == quote) quote = 0;
    } else if (byte == '"' || byte == '\'') {
      quote = byte;
    } else if (byte == '[') {
      ++depth;
    } else if (byte == ']') {
      --depth;
    } else if (byte == '>' && depth == 0) {
      return head.substr(start, at + 1 - start);
    }
  }
  return {};
}

std::string declared_encoding(std::string_view head) {
  if (head.substr(0, 5) != "<?xml") return "utf-8";
  const std::size_t end = head.find('>');
  const std::string_view declaration = head.substr(0, end);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return "utf-8";
  std::size_t at = key + 8;
  auto skip_space = [&] {
    while (at < declaration.size() &&
           (declaration[at] == ' ' || declaration[at] == '\t' || declaration[at] == '\n' ||
            declaration[at] == '\r' || declaration[at] == '\f' || declaration[at] == '\v'))
      ++at;
  };
  skip_space();
  if (at >= declaration.size() || declaration[at] != '=') return "utf-8";
  ++at;
  skip_space();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return "utf-8";
  }
  ++at;
  std::string name;
  while (at < declaration.size()) {
    const char c = declaration[at];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) break;
    name += c;
    ++at;
  }
  return name.empty() ? "utf-8" : name;
}

}  // namespace pavix::regen::xml
