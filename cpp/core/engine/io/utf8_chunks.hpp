// The pull reader's chunks made from UTF-8 bytes. Two readings: lenient, for texts the
// engines wrote themselves (a spooled source root, single tokens), where encoded surrogates
// are read as the code points they stand for; and strict, for files as users give them,
// refused at the first bytes that are not UTF-8 the way the interpreter's "utf-8-sig" codec
// refuses them (one leading byte-order mark dropped, line ends left as they are), and then
// handed out as the UTF-8 they are (TextChunk::utf8), with no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/json_pull_reader.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::io {

// Bytes that are not UTF-8 in a strictly read input. `bytes` runs from the first byte not
// yet handed out through the faulty sequence (or the cut one at the end), so that the
// interpreter's own decoder, given them, reports the fault in its words.
struct Utf8DecodeError : std::runtime_error {
  explicit Utf8DecodeError(std::string faulty)
      : std::runtime_error("bytes that are not UTF-8"), bytes(std::move(faulty)) {}
  std::string bytes;
};

struct Utf8ChunkOptions {
  bool strict = false;          // refuse what is not UTF-8 (Utf8DecodeError), else decode leniently
  bool drop_bom = false;        // drop one leading byte-order mark
  std::size_t chunk_chars = 0;  // characters per chunk at most; 0: what one read gives
};

class Utf8Chunks final : public ChunkSource {
 public:
  explicit Utf8Chunks(std::unique_ptr<ByteSource> bytes, Utf8ChunkOptions options = {})
      : bytes_(std::move(bytes)), options_(options) {}
  // Strictly read, the characters before faulty bytes are handed out first; the chunk that
  // would start at them throws Utf8DecodeError.
  bool next_chunk(TextChunk& chunk) override;
  // The chunk handed out last as UTF-8 (surrogates as their three bytes); empty at the end.
  std::string chunk_text() const;

 private:
  // Drops the bytes decoded and appends the next read; false at the end of the input.
  bool read_more();
  void decode_lenient();
  void decode_strict();
  void narrow(TextChunk& chunk);

  enum class Fault { none, invalid, cut };

  std::unique_ptr<ByteSource> bytes_;
  Utf8ChunkOptions options_;
  std::string pending_;    // bytes read but not yet decoded
  std::size_t start_ = 0;  // first byte of pending_ not yet decoded
  std::u32string decoded_;
  char32_t widest_ = 0x10FFFF;         // the widest character of decoded_ (lenient: unknown)
  TextChunk view_;                     // an ASCII chunk handed out where it lies in pending_
  std::vector<std::uint8_t> narrow_;   // decoded_ when every character fits a byte
  std::vector<std::uint16_t> middle_;  // or two
  // Strict reading: bytes of pending_ before validated_ are known to be UTF-8; the fault
  // found there (if any) ends at fault_end_.
  std::size_t validated_ = 0;
  Fault fault_ = Fault::none;
  std::size_t fault_end_ = 0;
  bool at_end_ = false;
  bool bom_checked_ = false;
};

}  // namespace pavix::io
