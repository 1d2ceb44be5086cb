/*
 * Serialises libxml2 trees to UTF-8 under a byte limit and measures texts before they are written.
 * Whole parts and single elements alike go through save(), which hands libxml2 a BoundedSink from
 * the caller's stack. A buffer in the sink keeps the bytes, while a null one leaves just the count
 * in written.
 */
#include "office/xml_output.hpp"

#include <libxml/xmlsave.h>

#include <memory>

#include "pavix/common/error_table.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::office {
namespace {

// The byte sink the serialiser writes into.
struct BoundedSink {
  std::int64_t limit;
  std::string* buffer;  // null: count only
  std::int64_t written = 0;
  bool over = false;

  static int write(void* context, const char* data, int length) {
    auto* sink = static_cast<BoundedSink*>(context);
    // Comparing with the room left avoids overflowing a sum. With limit 100 and written 90, a
    // chunk of 10 is taken and one of 11 is refused; over then stays set.
    if (length < 0 || length > sink->limit - sink->written) {
      sink->over = true;
      return -1;
    }
    if (sink->buffer != nullptr) sink->buffer->append(data, static_cast<std::size_t>(length));
    sink->written += length;
    return length;
  }
  static int close(void*) { return 0; }
};

void save(xmlDoc* document, BoundedSink& sink, const std::string& part) {
  xmlSaveCtxt* context = xmlSaveToIO(&BoundedSink::write, &BoundedSink::close, &sink, "UTF-8", 0);
  if (context == nullptr) throw_error(ErrorCode::office_part_unserializable, part);
  const long saved = xmlSaveDoc(context, document);
  const int closed = xmlSaveClose(context);
  // Closing flushes what libxml2 still buffers, so the limit may be hit only there. A refused
  // chunk can also surface as a libxml2 failure, hence over is tested first.
  if (sink.over) throw_error(ErrorCode::office_rewritten_part_too_large, part);
  if (saved < 0 || closed < 0) throw_error(ErrorCode::office_part_unserializable, part);
}

}  // namespace

std::string serialize_bounded(xmlNode* root, std::int64_t limit, const std::string& part) {
  std::string out;
  BoundedSink sink{limit, &out};
  save(root->doc, sink, part);
  return out;
}

std::int64_t serialized_size(xmlNode* root, std::int64_t limit, const std::string& part) {
  BoundedSink sink{limit, nullptr};
  save(root->doc, sink, part);
  return sink.written;
}

std::int64_t serialized_element_size(const xmlNode* element, std::int64_t limit,
                                     const std::string& part) {
  struct Free {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
  };
  std::unique_ptr<xmlDoc, Free> document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!document) throw std::bad_alloc();
  xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), document.get(), 1);
  if (copy == nullptr) throw std::bad_alloc();
  xmlDocSetRootElement(document.get(), copy);
  // The copy may use namespaces declared on ancestors it left behind; this declares them on the
  // new root, so their bytes count.
  xmlReconciliateNs(document.get(), copy);
  BoundedSink sink{limit, nullptr};
  save(document.get(), sink, part);
  return sink.written;
}

std::int64_t utf8_text_bytes(std::string_view text) {
  return static_cast<std::int64_t>(text.size());
}

// For example, a<" counts 1 + 4 + 6 = 11 as an attribute value and 1 + 4 + 1 = 6 as element text.
std::int64_t xml_escaped_upper_bytes(std::string_view text, bool attribute) {
  std::int64_t total = 0;
  for (const char c : text) {
    switch (c) {
      case '&':
      case '\r':
        total += 5;
        break;
      case '<':
      case '>':
        total += 4;
        break;
      case '"':
        total += attribute ? 6 : 1;
        break;
      case '\t':
      case '\n':
        total += attribute ? 5 : 1;
        break;
      default:
        total += 1;  // every byte of a multi-byte character counts once
    }
  }
  return total;
}

void check_serializable(std::string_view text, const std::string& part) {
  if (!xml_output::is_xml10_text(text)) throw_error(ErrorCode::office_part_unserializable, part);
}

}  // namespace pavix::office
