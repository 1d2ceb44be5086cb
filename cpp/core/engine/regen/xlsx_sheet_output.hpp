// The rewritten worksheet as it is written: a buffered output that refuses to grow past the
// worksheet output limit, and the serialisation of elements and nodes in place.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "pavix/text/xml_escape.hpp"
#include "regen/xlsx_package.hpp"

namespace pavix::regen::xlsx {

inline constexpr std::size_t kOutputFlushBytes = 1 << 20;

// The worksheet output, buffered, refusing to grow past its limit.
class SheetOutput {
 public:
  SheetOutput(int descriptor, std::string label)
      : descriptor_(descriptor), label_(std::move(label)) {}

  void put(std::string_view bytes) {
    if (written_ + buffer_.size() + bytes.size() > kMaxOutputWorksheetBytes)
      throw_error(ErrorCode::output_size_limit_exceeded, label_);
    buffer_.append(bytes);
    if (buffer_.size() >= kOutputFlushBytes) flush();
  }

  // Character data: markup characters and the carriage return (which a parser would turn
  // into a line feed) as references.
  void text(std::string_view value) { escaped(value, false); }
  // An attribute value between double quotes: also the quote and the white space a parser
  // would normalise.
  void attribute_text(std::string_view value) { escaped(value, true); }

  void flush() {
    io::write_all(descriptor_, buffer_);
    written_ += buffer_.size();
    buffer_.clear();
  }

 private:
  void escaped(std::string_view value, bool attribute) {
    auto put_piece = [this](std::string_view piece) { put(piece); };
    if (attribute)
      text::put_xml_escaped<text::kXmlAttribute>(value, put_piece);
    else
      text::put_xml_escaped<text::kXmlText>(value, put_piece);
  }

  int descriptor_;
  std::string label_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// The name of an element or attribute with its prefix.
void put_qname(SheetOutput& out, const xmlNs* ns, const xmlChar* name);
// "<" and the name, namespace declarations and attributes of `node`; the caller closes it.
void put_start_tag(SheetOutput& out, const xmlNode* node);
void put_end_tag(SheetOutput& out, const xmlNode* node);
// One node serialised in place: its own namespace declarations only, since those of its
// ancestors are already written; an element without children as an empty-element tag.
void put_node(SheetOutput& out, const xmlNode* node);

}  // namespace pavix::regen::xlsx
