// Decodes an HTML page from its sniffed encoding into UTF-8 as browsers decode it: a byte
// sequence the encoding does not define becomes U+FFFD and the page reads on. libxml2 is then
// given valid UTF-8 alone (fed any other way, it stops at the first such byte, or passes it on
// undecoded). A UTF-8 page, the common case, is checked and copied as it stands rather than
// converted to UTF-16 and back; only its faults are replaced, one U+FFFD per maximal invalid
// subpart, as browsers (and ICU) replace them.
#pragma once

#include <unicode/ucnv.h>

#include <string>
#include <string_view>
#include <vector>

namespace pavix::html {

class PageDecoder {
 public:
  // `encoding` is a WHATWG encoding name; false from `opened` when ICU has no converter for it.
  explicit PageDecoder(const std::string& encoding);
  ~PageDecoder();
  PageDecoder(const PageDecoder&) = delete;
  PageDecoder& operator=(const PageDecoder&) = delete;

  bool opened() const { return utf8_ || converter_ != nullptr; }
  // The UTF-8 of `bytes`; with `last`, a sequence cut by the end of the page is replaced too.
  std::string decode(std::string_view bytes, bool last);

 private:
  std::string decode_utf8(std::string_view bytes, bool last);
  void append(const UChar* begin, const UChar* end, std::string& out);

  bool utf8_ = false;
  UConverter* converter_ = nullptr;
  std::vector<UChar> units_;
  UChar pending_lead_ = 0;  // a lead surrogate whose trail comes with the next bytes
  std::string cut_;         // a UTF-8 sequence whose end comes with the next bytes
};

}  // namespace pavix::html
