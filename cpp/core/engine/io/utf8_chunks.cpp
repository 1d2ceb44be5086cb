#include "io/utf8_chunks.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "pavix/text/utf8.hpp"
#include "pavix/text/utf8_validation.hpp"

namespace pavix::io {

namespace {

constexpr std::size_t kReadBytes = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes after a fault that go with it to the interpreter's decoder: it names a sequence cut
// by what follows ("invalid continuation byte") only when it sees what follows.
constexpr std::size_t kFollowingBytes = 4;

// Length of the run of ASCII bytes that `bytes` starts with, `length` at most.
std::size_t ascii_run(const char* bytes, std::size_t length) {
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (at < length && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace

bool Utf8Chunks::read_more() {
  if (at_end_) return false;
  pending_.erase(0, start_);
  validated_ = validated_ > start_ ? validated_ - start_ : 0;
  start_ = 0;
  const std::size_t kept = pending_.size();
  pending_.resize(kept + kReadBytes);
  std::size_t got = 0;
  try {
    got = bytes_->read(pending_.data() + kept, kReadBytes);
  } catch (...) {
    pending_.resize(kept);
    throw;
  }
  pending_.resize(kept + got);
  // What was held back as cut may be whole now.
  if (fault_ == Fault::cut) {
    fault_ = Fault::none;
    validated_ = start_;
  }
  if (got == 0) at_end_ = true;
  return got > 0;
}

void Utf8Chunks::decode_lenient() {
  std::size_t at = start_;
  const std::size_t limit = options_.chunk_chars;
  while (at < pending_.size() && (limit == 0 || decoded_.size() < limit)) {
    const std::size_t length = text::utf8_sequence_length(static_cast<unsigned char>(pending_[at]));
    if (!at_end_ && at + length > pending_.size()) break;  // finished by the next read
    const text::DecodedCodePoint decoded = text::decode_utf8(pending_, at);
    decoded_.push_back(decoded.code_point);
    at += decoded.length;
  }
  start_ = at;
}

void Utf8Chunks::decode_strict() {
  if (validated_ <= start_ && fault_ == Fault::none) {
    const std::string_view rest(pending_.data() + start_, pending_.size() - start_);
    const std::optional<text::Utf8Fault> fault = text::find_utf8_fault(rest);
    validated_ = start_ + (fault ? fault->valid_up_to : rest.size());
    if (fault) {
      fault_ = fault->invalid_length > 0 ? Fault::invalid : Fault::cut;
      fault_end_ = fault->invalid_length > 0 ? validated_ + fault->invalid_length : pending_.size();
    }
  }
  if (start_ == validated_) {
    // Faulty bytes, or a sequence the input ends in the middle of: the characters before
    // them have been handed out.
    if (fault_ == Fault::invalid || (fault_ == Fault::cut && at_end_))
      throw Utf8DecodeError(pending_.substr(0, fault_end_ + kFollowingBytes));
    return;
  }
  const std::size_t limit = options_.chunk_chars == 0 ? validated_ - start_ : options_.chunk_chars;
  const char* bytes = pending_.data();
  // Text that is ASCII up to the chunk's end is handed out where it lies, one byte a character.
  const std::size_t ascii = ascii_run(bytes + start_, std::min(validated_ - start_, limit));
  if (ascii == std::min(validated_ - start_, limit)) {
    view_ = {bytes + start_, ascii, 1};
    start_ += ascii;
    return;
  }
  // Otherwise handed out where it lies too, as UTF-8 (checked above), at most `limit`
  // characters: the chunk ends where a decoded one would.
  std::size_t at = start_ + ascii;
  std::size_t count = ascii;
  while (at < validated_ && count < limit) {
    const std::size_t run = ascii_run(bytes + at, std::min(validated_ - at, limit - count));
    at += run;
    count += run;
    if (at == validated_ || count == limit) break;
    at += text::utf8_sequence_length(static_cast<unsigned char>(bytes[at]));
    ++count;
  }
  view_ = {bytes + start_, at - start_, 1, true, count};
  start_ = at;
}

bool Utf8Chunks::next_chunk(TextChunk& chunk) {
  decoded_.clear();
  view_ = {};
  widest_ = 0x10FFFF;
  for (;;) {
    if (options_.drop_bom && !bom_checked_) {
      const std::string_view head(pending_.data() + start_, pending_.size() - start_);
      if (head.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(head) && read_more())
        continue;  // a mark cut by a short read is completed first
      if (head.starts_with(kByteOrderMark)) start_ += kByteOrderMark.size();
      bom_checked_ = true;
    }
    if (start_ < pending_.size()) {
      if (options_.strict)
        decode_strict();
      else
        decode_lenient();
      if (view_.length != 0) {
        chunk = view_;
        return true;
      }
      if (!decoded_.empty()) break;
    }
    if (!read_more() && start_ == pending_.size()) return false;
  }
  narrow(chunk);
  return true;
}

void Utf8Chunks::narrow(TextChunk& chunk) {
  // In the narrowest width that holds the chunk, as the interpreter stores its strings: the
  // reader's scans and captures then move fewer bytes.
  chunk.length = decoded_.size();
  if (widest_ < 0x100) {
    narrow_.assign(decoded_.begin(), decoded_.end());
    chunk.data = narrow_.data();
    chunk.width = 1;
  } else if (widest_ < 0x10000) {
    middle_.assign(decoded_.begin(), decoded_.end());
    chunk.data = middle_.data();
    chunk.width = 2;
  } else {
    chunk.data = decoded_.data();
    chunk.width = 4;
  }
}

std::string Utf8Chunks::chunk_text() const {
  if (view_.length != 0) return std::string(static_cast<const char*>(view_.data), view_.length);
  return text::encode_utf8_keeping_surrogates(decoded_);
}

}  // namespace pavix::io
