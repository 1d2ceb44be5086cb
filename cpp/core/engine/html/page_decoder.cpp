/*
 * Turns a page's bytes into UTF-8 chunk by chunk, along one of two paths chosen once in the
 * constructor. UTF-8 input is scanned for faults and copied, while other encodings go through an
 * ICU converter into a UTF-16 buffer and from there to UTF-8. What a chunk's end cuts in two is
 * carried over to the next call, so chunks must come in page order, the final one with `last` set.
 */
#include "html/page_decoder.hpp"

#include <unicode/utf16.h>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/utf8.hpp"
#include "pavix/text/utf8_validation.hpp"
#include "xml/encoding.hpp"

namespace pavix::html {
namespace {

constexpr std::size_t kUnitBufferSize = 16384;
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

PageDecoder::PageDecoder(const std::string& encoding) {
  if (encoding == "UTF-8") {
    utf8_ = true;
    return;
  }
  units_.resize(kUnitBufferSize);
  const char* icu_name = xml::icu_converter_name(encoding);
  UErrorCode status = U_ZERO_ERROR;
  converter_ = ucnv_open(icu_name ? icu_name : encoding.c_str(), &status);
  if (U_FAILURE(status)) converter_ = nullptr;
  // ICU's default for bytes it cannot decode is the substitution that gives U+FFFD.
}

PageDecoder::~PageDecoder() {
  if (converter_) ucnv_close(converter_);
}

std::string PageDecoder::decode_utf8(std::string_view bytes, bool last) {
  std::string joined;
  if (!cut_.empty()) {
    // With E2 82 kept from the call before and AC first in this one, the scan sees E2 82 AC whole.
    // `bytes` then views `joined`, which therefore has to outlive the loop.
    joined = std::move(cut_) + std::string(bytes);
    cut_.clear();
    bytes = joined;
  }
  std::string out;
  out.reserve(bytes.size());
  for (;;) {
    const std::optional<text::Utf8Fault> fault = text::find_utf8_fault(bytes);
    if (!fault) {
      out.append(bytes);
      return out;
    }
    out.append(bytes.substr(0, fault->valid_up_to));
    bytes.remove_prefix(fault->valid_up_to);
    if (fault->invalid_length == 0) {
      // Cut by the end of these bytes: the rest of it comes next, or it was the page's end.
      if (last) {
        text::append_utf8(out, kReplacement);
      } else {
        cut_.assign(bytes);
      }
      return out;
    }
    text::append_utf8(out, kReplacement);
    bytes.remove_prefix(fault->invalid_length);
  }
}

std::string PageDecoder::decode(std::string_view bytes, bool last) {
  if (utf8_) return decode_utf8(bytes, last);
  std::string out;
  out.reserve(bytes.size());
  const char* source = bytes.data();
  const char* source_limit = source + bytes.size();
  for (;;) {
    UChar* target = units_.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter_, &target, units_.data() + units_.size(), &source, source_limit,
                   nullptr, last, &status);
    // A full buffer is no failure: ICU has moved `source` past what it read, so the next round
    // refills `units_` from there.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
      throw_error(ErrorCode::html_decoding_failed, u_errorName(status));
    }
    append(units_.data(), target, out);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
  }
  if (last && pending_lead_ != 0) {
    text::append_utf8(out, kReplacement);
    pending_lead_ = 0;
  }
  return out;
}

void PageDecoder::append(const UChar* begin, const UChar* end, std::string& out) {
  for (const UChar* at = begin; at != end; ++at) {
    char32_t c = *at;
    if (pending_lead_ != 0) {
      const UChar lead = pending_lead_;
      pending_lead_ = 0;
      if (U16_IS_TRAIL(c)) {
        text::append_utf8(out, U16_GET_SUPPLEMENTARY(lead, c));
        continue;
      }
      // The lead had no trail, so it is replaced alone and `c` is still handled below: D83D 0041
      // gives U+FFFD and then "A", where D83D DE00 gives U+1F600.
      text::append_utf8(out, kReplacement);
    }
    if (U16_IS_LEAD(c)) {
      pending_lead_ = static_cast<UChar>(c);
      continue;
    }
    text::append_utf8(out, U16_IS_TRAIL(c) ? kReplacement : c);
  }
}

}  // namespace pavix::html
