// The encoding of an XML original that regeneration writes back in it: the original is read as
// UTF-8 by the rewriter and its output is turned back into the original's encoding, so an
// ISO-8859-1 or UTF-16 original (byte-order mark included) comes out byte for byte wherever
// nothing was translated.
#pragma once

#include <unicode/ucnv.h>

#include <optional>
#include <string>
#include <string_view>

namespace pavix::regen::xml {

// The encoding of an original other than UTF-8 that can be written back exactly: UTF-16LE or
// UTF-16BE by a byte-order mark or the zero bytes of "<?", else the declared encoding when
// ICU has a converter for it. None for UTF-8 and for originals left to re-encoding (EBCDIC,
// a name ICU does not know).
std::optional<std::string> faithful_encoding(std::string_view head);

// A stateful ICU conversion of one stream, from (`decode`) or into (`encode`) an encoding.
class Transcoder {
 public:
  Transcoder(const std::string& encoding, bool decode);
  ~Transcoder();
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  const std::string& encoding() const { return encoding_; }

  // Decoding: appends the UTF-8 of `bytes` to `out`; a sequence split between calls is
  // completed by the next one, and `flush` ends the stream. Throws pavix::ValueError for
  // bytes that are not of the encoding.
  void decode(std::string_view bytes, std::string& out, bool flush);

  // Encoding: appends `utf8` in the encoding to `out`; a character it cannot hold is written
  // as a hexadecimal character reference, which the caller allows only in text and attribute
  // values. `utf8` holds whole characters.
  void encode(std::string_view utf8, std::string& out);

  // Whether every character of `utf8` has a byte form in the encoding.
  bool holds(std::string_view utf8);

 private:
  std::string encoding_;
  UConverter* converter_ = nullptr;
  UConverter* checker_ = nullptr;  // encoding only: tests characters without escaping them
};

}  // namespace pavix::regen::xml
