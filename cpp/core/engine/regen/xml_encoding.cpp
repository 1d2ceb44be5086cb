/*
 * Picks the encodings in which an XML original can be written back exactly and converts streams
 * between them and UTF-8 through ICU, with UTF-16 as the middle step. A Transcoder works in one
 * direction: decoding stops at malformed bytes, while encoding replaces characters the encoding
 * lacks with references. A second, strict converter answers whether a text fits without touching
 * the state of the output stream.
 */
#include "regen/xml_encoding.hpp"

#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <new>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "regen/xml_prolog.hpp"

namespace pavix::regen::xml {

namespace {

UConverter* open_converter(const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding.c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// UTF-16 code units of a UTF-8 text that holds whole characters.
std::vector<UChar> code_units(std::string_view utf8) {
  // UTF-16 never needs more units than UTF-8 needs bytes: a two-byte character takes one unit, a
  // four-byte one takes two. The extra element leaves room for a terminator and keeps the buffer
  // non-empty for empty text.
  std::vector<UChar> units(utf8.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) throw_error(ErrorCode::regenerated_xml_not_utf8);
  units.resize(static_cast<std::size_t>(length));
  return units;
}

// Writes a character the encoding lacks as a hexadecimal character reference. ICU's own
// escape callback skips default-ignorable characters (U+2063, U+200B, ...) instead, which
// would lose them.
void escape_as_reference(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                         UChar32 code_point, UConverterCallbackReason reason, UErrorCode* error) {
  // Higher reasons are reset, close and clone notices, which carry no character to write.
  if (reason > UCNV_IRREGULAR) return;
  char digits[16];
  const int length =
      std::snprintf(digits, sizeof digits, "&#x%X;", static_cast<unsigned>(code_point));
  UChar reference[16];
  for (int at = 0; at < length; ++at) reference[at] = static_cast<UChar>(digits[at]);
  *error = U_ZERO_ERROR;
  // ICU enters with the error set and would write nothing unless it is cleared first. The
  // reference goes back through the converter, so U+2063 becomes the eight characters of
  // "&#x2063;" in the target encoding, two bytes each in UTF-16.
  const UChar* from = reference;
  ucnv_cbFromUWriteUChars(args, &from, reference + length, 0, error);
}

}  // namespace

std::optional<std::string> faithful_encoding(std::string_view head) {
  std::string encoding;
  // The names with a fixed byte order make ICU treat a byte-order mark as an ordinary character,
  // so it survives decoding and encoding.
  if (head.starts_with("\xFF\xFE") || head.starts_with(std::string_view("<\0?\0", 4)))
    encoding = "UTF-16LE";
  else if (head.starts_with("\xFE\xFF") || head.starts_with(std::string_view("\0<\0?", 4)))
    encoding = "UTF-16BE";
  else if (head.starts_with("\xEF\xBB\xBF") || (head.size() >= 2 && (!head[0] || !head[1])))
    return std::nullopt;
  else
    encoding = declared_encoding(head);
  UConverter* converter = open_converter(encoding);
  if (converter == nullptr) return std::nullopt;
  const UConverterType type = ucnv_getType(converter);
  ucnv_close(converter);
  // Encodings whose bytes decode and encode again one to one, character by character, with
  // no state between characters: the byte form of an unchanged text is its original bytes.
  switch (type) {
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
    case UCNV_SBCS:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF16_BigEndian:
      return encoding;
    // A declared UTF-8 ends here, as do multi-byte and stateful encodings.
    default:
      return std::nullopt;
  }
}

Transcoder::Transcoder(const std::string& encoding, bool decode) : encoding_(encoding) {
  converter_ = open_converter(encoding);
  if (converter_ == nullptr) throw_error(ErrorCode::xml_encoding_unsupported, encoding);
  UErrorCode status = U_ZERO_ERROR;
  if (decode) {
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  } else {
    ucnv_setFromUCallBack(converter_, escape_as_reference, nullptr, nullptr, nullptr, &status);
    // The checker exists only when encoding; it stops at the first character without a byte form,
    // where converter_ would escape it.
    checker_ = open_converter(encoding);
    if (checker_ == nullptr) throw std::bad_alloc();
    ucnv_setFromUCallBack(checker_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  if (U_FAILURE(status)) throw_error(ErrorCode::xml_encoding_unsupported, encoding);
}

Transcoder::~Transcoder() {
  if (converter_ != nullptr) ucnv_close(converter_);
  if (checker_ != nullptr) ucnv_close(checker_);
}

// `source` moves on with each round, and a full buffer just means another round. Bytes of an
// incomplete sequence stay inside converter_ until the next call, so the chunks of a stream must
// arrive in order, with `flush` set on the last.
void Transcoder::decode(std::string_view bytes, std::string& out, bool flush) {
  std::vector<UChar> units(bytes.size() + 16);
  const char* source = bytes.data();
  const char* source_limit = source + bytes.size();
  for (;;) {
    UChar* target = units.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter_, &target, units.data() + units.size(), &source, source_limit, nullptr,
                   flush, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
      throw_error(ErrorCode::xml_original_not_valid, encoding_, u_errorName(status));
    if (target != units.data()) {
      char buffer[4096];
      const UChar* from = units.data();
      while (from < target) {
        // Whole code points only: a lead surrogate at the end waits for its partner.
        std::ptrdiff_t take = std::min<std::ptrdiff_t>(target - from, 1024);
        if (U16_IS_LEAD(from[take - 1]) && from + take < target) ++take;
        int32_t length = 0;
        UErrorCode utf8_status = U_ZERO_ERROR;
        u_strToUTF8(buffer, sizeof buffer, &length, from, static_cast<int32_t>(take), &utf8_status);
        if (U_FAILURE(utf8_status))
          throw_error(ErrorCode::xml_original_not_valid, encoding_, "unpaired surrogate");
        out.append(buffer, static_cast<std::size_t>(length));
        from += take;
      }
    }
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
  }
}

namespace {

// Converts `units` with `converter`, appending the bytes to `out` when given; the final ICU
// status (a failure stops at once, with what failed left out).
UErrorCode from_unicode(UConverter* converter, const std::vector<UChar>& units, bool flush,
                        std::string* out) {
  const UChar* source = units.data();
  const UChar* source_limit = source + units.size();
  // References can outgrow this buffer: 100 characters U+4E00 in US-ASCII become 800 bytes against
  // 464 here. The loop then empties the buffer and carries on until ICU reports no overflow.
  std::vector<char> buffer(units.size() * 4 + 64);
  for (;;) {
    char* target = buffer.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &target, buffer.data() + buffer.size(), &source, source_limit,
                     nullptr, flush, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return status;
    if (out != nullptr)
      out->append(buffer.data(), static_cast<std::size_t>(target - buffer.data()));
    if (status != U_BUFFER_OVERFLOW_ERROR) return status;
  }
}

}  // namespace

void Transcoder::encode(std::string_view utf8, std::string& out) {
  // Without a flush the converter keeps its state, so successive calls form one stream.
  const UErrorCode status = from_unicode(converter_, code_units(utf8), false, &out);
  if (U_FAILURE(status))
    throw_error(ErrorCode::regenerated_xml_unencodable, encoding_, u_errorName(status));
}

bool Transcoder::holds(std::string_view utf8) {
  if (checker_ == nullptr) return true;
  // An earlier check may have stopped midway, so the checker starts afresh each time, and the
  // flush makes the text count as complete. For ISO-8859-1, U+00E9 passes and U+20AC does not.
  ucnv_resetFromUnicode(checker_);
  return U_SUCCESS(from_unicode(checker_, code_units(utf8), true, nullptr));
}

}  // namespace pavix::regen::xml
