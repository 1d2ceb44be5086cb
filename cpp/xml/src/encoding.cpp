/*
 * Works out a document's encoding from its first bytes and hands back a source that yields UTF-8.
 * decode_input reads a bounded head, encoding_of_head judges it, and the head is then replayed in
 * front of the unread rest, so no byte is lost. Input taken as UTF-8 passes through as it is, its
 * bytes unchecked here; other encodings go through an ICU converter block by block. Conversion
 * happens as the consumer reads, so a decoding error comes out of read() and not out of
 * decode_input.
 */
#include "xml/encoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <array>
#include <cstring>
#include <vector>

#include "pavix/text/utf8.hpp"
#include "xml/errors.hpp"
#include "xml/limits.hpp"

namespace pavix::xml {
namespace {

// `label` must be lower case, because only the other side is folded before the comparison.
// `encoding` is the name reported and, unless icu_converter_name maps it, the name opened in ICU.
// Some labels lead to a wider encoding than they name: "iso-8859-1" gives windows-1252, so byte
// 0x80 decodes to the euro sign.
struct Label {
  std::string_view label;
  std::string_view encoding;
};

// The labels of the WHATWG Encoding Standard for the encodings ICU can decode.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso88593", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso88594", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso885910", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
};

bool is_label_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Folds ASCII letters alone, so the result does not depend on the locale.
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The value of the declaration's encoding pseudo-attribute, read as ASCII; empty if none.
std::string_view declared_label(std::string_view head) {
  // The declaration counts only at the very start of the head, with not even a blank before it.
  // The view returned further down points into `head` and lives no longer than its bytes.
  if (head.substr(0, 5) != "<?xml") return {};
  // Without "?>" in the head, close is npos and the whole head is searched.
  const std::size_t close = head.find("?>");
  const std::string_view declaration = head.substr(0, close);
  std::size_t at = declaration.find("encoding");
  while (at != std::string_view::npos) {
    std::size_t i = at + 8;
    while (i < declaration.size() && is_label_space(declaration[i])) ++i;
    if (i < declaration.size() && declaration[i] == '=') {
      ++i;
      while (i < declaration.size() && is_label_space(declaration[i])) ++i;
      if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
        const std::size_t end = declaration.find(declaration[i], i + 1);
        // A value whose quote does not close counts as not declared.
        if (end == std::string_view::npos) return {};
        return declaration.substr(i + 1, end - i - 1);
      }
      return {};
    }
    // No '=' followed this "encoding", so it was not the pseudo-attribute; the search goes on
    // behind its 8 characters.
    at = declaration.find("encoding", at + 8);
  }
  return {};
}

// Replays bytes already taken from `rest` before reading on from it. One read does not span the
// two parts: with 4 bytes of the head left and a capacity of 100 it returns 4. A short read is
// therefore not the end of input.
class PrefixedSource : public ByteSource {
 public:
  PrefixedSource(std::string head, std::unique_ptr<ByteSource> rest)
      : head_(std::move(head)), rest_(std::move(rest)) {}

  std::size_t read(char* destination, std::size_t capacity) override {
    if (offset_ < head_.size()) {
      const std::size_t n = std::min(capacity, head_.size() - offset_);
      std::memcpy(destination, head_.data() + offset_, n);
      offset_ += n;
      return n;
    }
    return rest_->read(destination, capacity);
  }

 private:
  std::string head_;
  std::size_t offset_ = 0;
  std::unique_ptr<ByteSource> rest_;
};

// Decodes another encoding with ICU and yields UTF-8. Unmapped or malformed input stops the
// conversion (no silent substitution: a translation memory must not lose characters).
class TranscodingSource : public ByteSource {
 public:
  // Takes ownership of `converter`, which must be open. The destructor closes it, and copying is
  // deleted so that it is closed once.
  TranscodingSource(std::unique_ptr<ByteSource> raw, UConverter* converter, std::string encoding)
      : raw_(std::move(raw)), converter_(converter), encoding_(std::move(encoding)) {
    raw_buffer_.resize(kReadBufferBytes);
    units_.resize(kReadBufferBytes);
  }
  ~TranscodingSource() override { ucnv_close(converter_); }
  TranscodingSource(const TranscodingSource&) = delete;
  TranscodingSource& operator=(const TranscodingSource&) = delete;

  std::size_t read(char* destination, std::size_t capacity) override {
    // A block can give no output, for instance when it ends inside a multi-byte character.
    // Returning 0 then would look like the end of input, so the loop converts on until there is
    // output or finished_ is set. finished_ is looked at only once out_ is drained, so the last
    // output still gets delivered.
    while (out_offset_ == out_.size()) {
      out_.clear();
      out_offset_ = 0;
      if (finished_) return 0;
      convert_more();
    }
    const std::size_t n = std::min(capacity, out_.size() - out_offset_);
    std::memcpy(destination, out_.data() + out_offset_, n);
    out_offset_ += n;
    return n;
  }

 private:
  void convert_more() {
    const std::size_t got = raw_->read(raw_buffer_.data(), raw_buffer_.size());
    // An empty read is the end. The flush call passes no bytes but tells ICU that none will
    // follow, so a character cut off at the end is reported instead of staying in the converter.
    const bool flush = got == 0;
    const char* source = raw_buffer_.data();
    const char* source_limit = source + got;
    do {
      UChar* target = units_.data();
      // Reset each round, because ICU calls do nothing when entered with a failure status.
      UErrorCode status = U_ZERO_ERROR;
      ucnv_toUnicode(converter_, &target, units_.data() + units_.size(), &source, source_limit,
                     nullptr, flush, &status);
      // A full units_ is reported through a failure code too, but only means another round:
      // `source` has moved on, and the target starts afresh once these units are appended.
      if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        // The position counts raw input bytes. consumed_ is still the start of this block, as it
        // grows only after the loop, and `source` shows how far ICU got within it.
        throw SyntaxError("cannot decode input as " + encoding_ + " (" + u_errorName(status) + ")",
                          consumed_ + static_cast<std::uint64_t>(source - raw_buffer_.data()));
      }
      append_utf8(units_.data(), target);
      if (status != U_BUFFER_OVERFLOW_ERROR) break;
    } while (true);
    consumed_ += got;
    if (flush) {
      // A high surrogate may wait from one block to the next, but not past the end.
      if (pending_high_ != 0) {
        throw SyntaxError("cannot decode input as " + encoding_ + " (unpaired surrogate)",
                          consumed_);
      }
      finished_ = true;
    }
  }

  // Joins UTF-16 units into code points: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
  // U+1F600. A pair can be split between two calls, so its first half waits in pending_high_,
  // where 0 means none. A half without its partner stops the conversion.
  void append_utf8(const UChar* begin, const UChar* end) {
    for (const UChar* p = begin; p != end; ++p) {
      char32_t c = *p;
      if (pending_high_ != 0) {
        if (!U16_IS_TRAIL(c)) {
          throw SyntaxError("cannot decode input as " + encoding_ + " (unpaired surrogate)",
                            consumed_);
        }
        c = U16_GET_SUPPLEMENTARY(pending_high_, c);
        pending_high_ = 0;
      } else if (U16_IS_LEAD(c)) {
        pending_high_ = static_cast<UChar>(c);
        continue;
      } else if (U16_IS_TRAIL(c)) {
        throw SyntaxError("cannot decode input as " + encoding_ + " (unpaired surrogate)",
                          consumed_);
      }
      // The namespace is needed, because the member function of the same name hides the free one.
      text::append_utf8(out_, c);
    }
  }

  std::unique_ptr<ByteSource> raw_;
  UConverter* converter_;
  std::string encoding_;
  std::vector<char> raw_buffer_;
  std::vector<UChar> units_;
  std::string out_;
  // Bytes of out_ already handed out; out_ is refilled only when this reaches its size.
  std::size_t out_offset_ = 0;
  UChar pending_high_ = 0;
  // Raw bytes in the blocks converted so far, the replayed head included.
  std::uint64_t consumed_ = 0;
  // Set once the flush has succeeded; raw_ is not read again after that.
  bool finished_ = false;
};

}  // namespace

// Names to open in ICU where the table's own will not do. The table files the labels "windows-949"
// and "windows-31j" under EUC-KR and Shift_JIS, so the Windows converters are the ones to use.
// ISO-8859-8-I differs from ISO-8859-8 in how text direction is treated, not in its byte values.
// Null means that the name is used unchanged.
const char* icu_converter_name(std::string_view encoding) {
  if (encoding == "ISO-8859-8-I") return "ISO-8859-8";
  if (encoding == "EUC-KR") return "windows-949";
  if (encoding == "Shift_JIS") return "windows-31j";
  if (encoding == "GBK") return "windows-936";
  return nullptr;
}

// " Latin1 " is trimmed, matches "latin1" and gives windows-1252. An unknown or blank label gives
// an empty view. A match is a view of a string literal, so it outlives `label`.
std::string_view encoding_for_label(std::string_view label) {
  while (!label.empty() && is_label_space(label.front())) label.remove_prefix(1);
  while (!label.empty() && is_label_space(label.back())) label.remove_suffix(1);
  for (const Label& entry : kLabels) {
    // Equal lengths also keep entry.label[i] in range below.
    if (entry.label.size() != label.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < label.size() && same; ++i) {
      same = ascii_lower(label[i]) == entry.label[i];
    }
    if (same) return entry.encoding;
  }
  return {};
}

// The order is the precedence: a byte-order mark outranks the declaration. A head too short for a
// comparison, even an empty one, just fails it and ends as UTF-8.
std::string encoding_of_head(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  if (head.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
  if (head.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
  // Without a mark, "<?" in UTF-16 shows by its zero bytes. The explicit length 4 is needed
  // because a view made from the bare literal would stop at the first zero byte.
  if (head.substr(0, 4) == std::string_view("<\0?\0", 4)) return "UTF-16LE";
  if (head.substr(0, 4) == std::string_view("\0<\0?", 4)) return "UTF-16BE";
  const std::string_view encoding = encoding_for_label(declared_label(head));
  // A declaration read as ASCII cannot truthfully name UTF-16: the bytes would not be ASCII.
  if (encoding.empty() || encoding == "UTF-16LE" || encoding == "UTF-16BE") return "UTF-8";
  return std::string(encoding);
}

DecodedInput decode_input(std::unique_ptr<ByteSource> raw) {
  std::string head(kDeclarationSniffBytes, '\0');
  std::size_t filled = 0;
  // The head ends at the declaration's close or when the sniffing window is full.
  while (filled < head.size()) {
    // Reads may be short, so the head is gathered in steps. It may run past the declaration, which
    // does no harm as all of it is replayed. The search for '>' works for UTF-16 too, where that
    // character is the byte 0x3E beside a zero.
    const std::size_t got = raw->read(head.data() + filled, head.size() - filled);
    if (got == 0) break;
    filled += got;
    if (std::string_view(head.data(), filled).find('>') != std::string_view::npos) break;
  }
  head.resize(filled);
  // Judged before `head` is moved away on the next line; the result is a string of its own, not a
  // view into it.
  std::string encoding = encoding_of_head(head);
  auto replay = std::make_unique<PrefixedSource>(std::move(head), std::move(raw));
  // A byte-order mark is not stripped here: it is replayed with the rest, and the tokenizer skips
  // a leading one.
  if (encoding == "UTF-8") return {std::move(replay), std::move(encoding)};
  const char* icu_name = icu_converter_name(encoding);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(icu_name ? icu_name : encoding.c_str(), &status);
  // When ICU cannot open the converter, the bytes go out unconverted under the name UTF-8.
  if (U_FAILURE(status)) return {std::move(replay), "UTF-8"};
  status = U_ZERO_ERROR;
  // ICU's default is to substitute a replacement character for bad input and carry on; with this
  // callback convert_more gets a failure status instead.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Braces fix the order from left to right: `encoding` is copied into the source before it is
  // moved into the result.
  return {std::make_unique<TranscodingSource>(std::move(replay), converter, encoding),
          std::move(encoding)};
}

}  // namespace pavix::xml
