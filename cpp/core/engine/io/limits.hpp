// Limits of the file I/O foundation on untrusted input, each with the reason it exists.
// The Python modules show the documented ones as module constants.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavix::io {

// Longest per-locale file name in UTF-8 bytes (as built and in NFD): the common desktop
// file systems refuse longer names.
inline constexpr size_t kMaxPortableFilenameBytes = 255;
// Longest per-locale file name in UTF-16 code units (NTFS counts names this way); also the
// bound of the early length tests, which count code points.
inline constexpr size_t kMaxPortableFilenameUtf16Units = 255;
// Most locales read from one request for per-locale names: a document cannot make a writer
// create an unbounded number of files.
inline constexpr size_t kMaxLocaleOutputs = 256;

// Nesting of JSON arrays and objects that the readers accept: deeper input is hostile or
// broken, and walking it would exhaust the stack.
inline constexpr size_t kMaxJsonDepth = 256;
// Largest raw text of one captured JSON value, in UTF-8 bytes: a single unit of a streamed
// dump must not make the reader hold an unbounded amount of text.
inline constexpr uint64_t kMaxCaptureBytes = 67108864;
// Characters requested from a text stream per read by the incremental JSON reader.
inline constexpr size_t kReadChunkChars = 65536;

// Lines of the JSONL unit stream collected before one write.
inline constexpr size_t kWriteBatchSize = 256;

}  // namespace pavix::io
