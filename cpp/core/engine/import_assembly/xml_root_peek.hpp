// Finding the name of the root element in the first bytes of an XML file, without parsing
// it: the import functions refuse a file of the wrong kind (a TMX path holding XLIFF) before
// they build a reader for it.
#pragma once

#include <string>
#include <string_view>

namespace pavix::import_assembly {

// The local name of the first element that starts in `head` (the first bytes of a file), as
// the raw bytes of the file, or the empty text when none does. Before the root, the prolog is
// skipped as XML defines it: a processing instruction or XML declaration to its "?>", a comment to
// its "-->", a CDATA section to its "]]>", and a document type declaration to its closing ">"
// outside quoted literals and outside its bracketed internal subset (whose own declarations,
// comments and literals may hold ">"). Any construct that does not end inside `head` gives "". A
// "<" followed by white space or by nothing gives "". The name ends at white space, "/" or
// ">" or at the end of `head`; a namespace prefix ("x:tmx") and a "{namespace}" in front are
// dropped. Decoding and case folding are the caller's. Never fails.
std::string peek_xml_root(std::string_view head);

// The same for the first bytes of a file in any encoding the XML reader reads: `head` is
// decoded as the reader decodes a document (byte-order mark, UTF-16 form of "<?xml", the
// declared encoding, else UTF-8) before the root is looked for. A character cut by the end
// of `head` is left out; a head that does not decode is looked at as it is. Never fails.
std::string peek_document_root(std::string_view head);

}  // namespace pavix::import_assembly
