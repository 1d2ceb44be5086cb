// Writing ZIP packages through libzip into a file the caller has opened (normally the
// descriptor of an io::AtomicOutputFile, so the package is staged once and committed by the
// caller). Members are added from bytes or copied raw from another archive: a copied member
// keeps its compressed bytes, CRC-32, compression method, modification time, extra fields
// (local and central, as stored) and external attributes, so what a writer does not rewrite
// leaves the package as it came. Written entries never carry a link, device or set-id mode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/zip/archive.hpp"

struct zip;
struct zip_source;

namespace pavix::zip {

enum class Compression { kStored, kDeflate };

class Writer {
 public:
  // Starts an empty archive written into `descriptor`, which must be open for writing and
  // seekable (libzip goes back to fill in local headers); the writer neither closes nor
  // truncates it and writes from its current position 0. Throws ZipError(kWrite).
  explicit Writer(int descriptor);
  // Discards an unfinished archive: the descriptor may then hold a partial file, which the
  // caller's atomic output throws away.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Adds a member `name` (UTF-8; the UTF-8 flag is set when it is not ASCII) holding `data`.
  // The bytes are copied. Returns the member's index. Throws ZipError(kWrite) for a name
  // already added.
  std::uint64_t add(std::string_view name, std::string_view data, Compression compression);
  // Adds the bytes of the file at `path` as the new content of entry `index` of `source`,
  // with the same metadata as add_in_place_of. The file is read by finish() and must stay
  // until it returns.
  void replace_from_file(const Archive& source, std::uint64_t index, const std::string& path);
  // Copies entry `index` of `source` raw under `name` (its own name when none is given).
  // `source` must stay open until finish() returns. Throws ZipError(kWrite).
  void copy_raw(const Archive& source, std::uint64_t index,
                std::optional<std::string_view> name = std::nullopt);
  // Adds `data` as a new member in place of entry `index` of `source`: its name,
  // modification time, external attributes, comment and compression method (stored stays
  // stored, anything else is deflated) come from that entry. Throws ZipError(kWrite).
  void add_in_place_of(const Archive& source, std::uint64_t index, std::string_view data);
  // Adds the whole content of the file open as `descriptor` (read from its start when the
  // archive is finished; the writer takes its own descriptor) in place of entry `index` of
  // `source`, with the same metadata as add_in_place_of; sizes and CRC-32 come from the data.
  // Throws ZipError(kWrite), pavix::OSError when the descriptor cannot be duplicated.
  // `level` is the deflate level (1 fastest to 9 smallest) when the member is compressed.
  void add_file_like(const Archive& source, std::uint64_t index, int descriptor, int level = 6);
  // Adds a new member `name` holding the whole content of the file open as `descriptor`, as
  // add_file_like reads it, deflated at `level`. Returns the member's index. Throws as
  // add_file_like does.
  std::uint64_t add_file(std::string_view name, int descriptor, int level);
  // add_file for a text part (XML) of which its writer put `written` bytes into the file:
  // the file is read first, and a part that does not hold them is refused (OSError, EIO):
  // one of another size, or one with a NUL byte, which no text part holds and a file cut
  // short while it was written holds as a hole.
  std::uint64_t add_written_text(std::string_view name, int descriptor, int level,
                                 std::uint64_t written);
  // Sets the archive comment to `comment`, stored as given.
  void set_comment(std::string_view comment);
  // Calls `poll` while finish() writes the archive: before each member and after each chunk
  // of its data, so that a long write can look for Ctrl-C and cancellation. What `poll`
  // throws ends finish() (the archive unfinished) and is thrown from it.
  void set_poll(std::function<void()> poll);
  // Writes every member and the central directory (ZIP64 records where sizes need them).
  // Throws pavix::OSError for a failed write, ZipError for any other failure, and
  // ZipError(kSourceChanged) when the file of an archive copied from changed since it was
  // opened, even if the copy went through; the writer is finished either way.
  void finish();

 private:
  std::uint64_t add_source(std::string_view name, zip_source* source);
  // A member `name` added from the file open as `descriptor` (see add_file_like).
  std::uint64_t add_open_file(std::string_view name, int descriptor);
  void copy_metadata(const Archive& source, const Entry& entry, std::uint64_t added);
  void compress_like(const Entry& entry, std::uint64_t added, int level = 6);

  struct Sink;
  Sink* sink_ = nullptr;
  ::zip* archive_ = nullptr;
  // The files of the archives raw copies are read from when the archive is finished.
  std::vector<std::shared_ptr<const SourceFile>> copied_from_;
};

}  // namespace pavix::zip
