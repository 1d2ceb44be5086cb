// The streaming writer of generic TMX 1.4 and XLIFF 1.2 documents: the head from a document
// header, one unit at a time, the end. Output is one line (UTF-8, no indentation) and one
// final line feed; text is escaped by xml_text.hpp. Every failure throws: pavix::ValueError
// for a document the format cannot express (the messages below), OutputFailure for the
// file. The file is committed only by `finish`, so a failed document never reaches its
// target.
#pragma once

#include <string>
#include <string_view>

#include "file_output/buffered_file.hpp"
#include "unit/document_header.hpp"
#include "xml_output/xml_markup.hpp"
#include "xml_output/xml_unit.hpp"

namespace pavix::xml_output {

enum class XmlKind : unsigned char { tmx, xliff };

class XmlDocumentWriter {
 public:
  // Writes the declaration and the head. `data_type` is XLIFF's file datatype. XLIFF needs a
  // source locale ("XLIFF export requires a source locale"), TMX too ("TMX export requires a
  // source locale"). The TMX header takes creationtool, creationtoolversion, segtype, o-tmf,
  // adminlang and datatype from document extensions when present, creationdate from the
  // export timestamp, and one prop per "property." extension in byte order of the rest.
  XmlDocumentWriter(file_output::BufferedFile& file, XmlKind kind, const unit::ReaderHeader& header,
                    std::string_view data_type);

  // One trans-unit or tu. `include_empty`: TMX writes targets whose text is empty too (the
  // document export sets it; conversions choose). XLIFF: a target chosen by normalised locale
  // that matches twice throws "translation unit \"<id>\" has duplicate targets for <locale>".
  // TMX: a legacy target without document target locale throws "TMX export requires a locale
  // for the selected target".
  void write_unit(const XmlUnit& unit, bool include_empty);

  // End tags, the final line feed, and the commit of the file (flush, sync, close, rename).
  void finish();

 private:
  void write_xliff_unit(const XmlUnit& unit);
  void write_tmx_unit(const XmlUnit& unit, bool include_empty);
  // A TMX variant: `opening` (the tuv start tag and the seg start tag), the escaped text, the
  // end tags.
  void write_tmx_variant(std::string_view opening, std::string_view text);

  XmlMarkup markup_;
  XmlKind kind_;
  const unit::ReaderHeader& header_;
  // The openings of the variants in the document's source and target locales, made once.
  std::string source_variant_;
  std::string target_variant_;
};

}  // namespace pavix::xml_output
