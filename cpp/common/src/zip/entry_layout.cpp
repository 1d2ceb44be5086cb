/*
 * Works out from the raw bytes of a ZIP file which range each entry occupies, without using
 * libzip. find_directory() locates the central directory from the end of the file, and
 * read_archive_layout() walks its records, follows each one to its local header and notes start,
 * end and stored name. File does the reading and refuses ranges outside the file, so offsets taken
 * from the archive can be passed to it unchecked. Structural faults end in refuse(), system
 * failures in OSError.
 */
#include "pavix/zip/entry_layout.hpp"
#include "pavix/common/error_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/zip/limits.hpp"

namespace pavix::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The fixed part of the end record, without the comment that may follow it.
constexpr std::size_t kEndBytes = 22;

[[noreturn]] void refuse(const std::string& reason) {
  throw_error(ErrorCode::zip_layout_refused, reason);
}

// Goes from the last byte to the first, so the result does not depend on the byte order of the
// machine: the bytes 34 12 give 0x1234. `bytes` may be at most 8, and the caller makes sure they
// are there.
std::uint64_t little(const unsigned char* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

class File {
 public:
  explicit File(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) throw OSError(errno, io::os_error_text(errno));
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) {
      // The destructor does not run when a constructor throws, so the descriptor is closed by
      // hand. errno is saved first because close() may overwrite it.
      const int failure = errno;
      ::close(descriptor_);
      throw OSError(failure, io::os_error_text(failure));
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~File() { ::close(descriptor_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  std::uint64_t size() const { return size_; }

  // Exactly `length` bytes at `offset`; a range past the end is refused.
  std::string read(std::uint64_t offset, std::uint64_t length) const {
    // Written as a subtraction because offset + length could wrap for values taken from the
    // archive. An empty range exactly at the end is allowed.
    if (offset > size_ || length > size_ - offset) refuse("a record lies past the end of the file");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = ::pread(descriptor_, bytes.data() + filled, bytes.size() - filled,
                                  static_cast<off_t>(offset + filled));
      if (got < 0) {
        // A call interrupted by a signal has read nothing and is simply repeated.
        if (errno == EINTR) continue;
        throw OSError(errno, io::os_error_text(errno));
      }
      // The range was inside the size taken at opening, so a read of 0 means the file has become
      // shorter since; without this the loop would never end.
      if (got == 0) refuse("the file ends early");
      filled += static_cast<std::size_t>(got);
    }
    return bytes;
  }

 private:
  int descriptor_;
  std::uint64_t size_ = 0;
};

const unsigned char* bytes_of(const std::string& text, std::size_t at = 0) {
  return reinterpret_cast<const unsigned char*>(text.data()) + at;
}

struct Directory {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::uint64_t count = 0;
  std::uint64_t end_record = 0;  // offset of the record that ends the archive
};

Directory find_directory(const File& file) {
  // The end record can begin no earlier than its own 22 bytes plus the longest comment before the
  // end of the file, so only this tail is read.
  const std::uint64_t tail_bytes =
      std::min<std::uint64_t>(file.size(), kEndBytes + kMaxCommentBytes);
  if (tail_bytes < kEndBytes) refuse("no end of central directory");
  const std::uint64_t tail_start = file.size() - tail_bytes;
  const std::string tail = file.read(tail_start, tail_bytes);
  // The last end record whose comment length reaches exactly to the end of the file, as
  // readers that search backwards find it.
  for (std::size_t at = tail.size() - kEndBytes + 1; at-- > 0;) {
    if (little(bytes_of(tail, at), 4) != kEndSignature) continue;
    // Rules out a signature that only happens to stand in a comment. In a tail of 30 bytes, a
    // record at 0 must state a comment of 8, since 0 + 22 + 8 is 30.
    if (at + kEndBytes + little(bytes_of(tail, at + 20), 2) != tail.size()) continue;
    Directory directory;
    directory.end_record = tail_start + at;
    directory.count = little(bytes_of(tail, at + 10), 2);
    directory.size = little(bytes_of(tail, at + 12), 4);
    directory.start = little(bytes_of(tail, at + 16), 4);
    // A ZIP64 locator is 20 bytes long and stands directly before the end record. If one is there,
    // its values replace the short ones, which cannot hold large numbers.
    if (directory.end_record >= 20) {
      const std::string locator = file.read(directory.end_record - 20, 20);
      if (little(bytes_of(locator), 4) == kZip64LocatorSignature) {
        const std::uint64_t record_at = little(bytes_of(locator, 8), 8);
        const std::string record = file.read(record_at, 56);
        if (little(bytes_of(record), 4) != kZip64EndSignature) refuse("damaged ZIP64 end record");
        directory.count = little(bytes_of(record, 32), 8);
        directory.size = little(bytes_of(record, 40), 8);
        directory.start = little(bytes_of(record, 48), 8);
        // The directory must now end before the ZIP64 record, which comes ahead of the ordinary
        // one.
        directory.end_record = record_at;
      }
    }
    // The start is compared first, so the subtraction cannot go below zero.
    if (directory.start > directory.end_record ||
        directory.size > directory.end_record - directory.start)
      refuse("the central directory overlaps its end record");
    return directory;
  }
  refuse("no end of central directory");
}

// The ZIP64 values of a central record, in the order the format gives them, for the fields
// that hold the 0xFFFFFFFF marker.
void apply_zip64(const unsigned char* extra, std::size_t length, std::uint64_t& uncompressed,
                 std::uint64_t& compressed, std::uint64_t& offset) {
  for (std::size_t at = 0; at + 4 <= length;) {
    const std::uint64_t id = little(extra + at, 2);
    const std::size_t size = static_cast<std::size_t>(little(extra + at + 2, 2));
    // A block that claims more than is left ends the search, and the fields keep the values they
    // have.
    if (at + 4 + size > length) break;
    if (id == 0x0001) {
      std::size_t field = at + 4;
      // Only fields with the marker have a value in the block, so `field` moves on only for those.
      // If just the compressed size is marked, it takes the first 8 bytes.
      for (std::uint64_t* value : {&uncompressed, &compressed, &offset}) {
        if (*value != 0xFFFFFFFFULL) continue;
        if (field + 8 > at + 4 + size) refuse("short ZIP64 extra field");
        *value = little(extra + field, 8);
        field += 8;
      }
      return;
    }
    at += 4 + size;
  }
}

}  // namespace

ArchiveLayout read_archive_layout(const std::string& path) {
  const File file(path);
  const Directory directory = find_directory(file);
  const std::string records = file.read(directory.start, directory.size);
  ArchiveLayout layout;
  layout.directory_start = directory.start;
  std::size_t at = 0;
  // The count comes from the file and may be too large; the first record that is missing then ends
  // the loop with a refusal.
  for (std::uint64_t index = 0; index < directory.count; ++index) {
    if (at + 46 > records.size() || little(bytes_of(records, at), 4) != kCentralSignature)
      refuse("damaged central directory record");
    const unsigned char* record = bytes_of(records, at);
    std::uint64_t compressed = little(record + 20, 4);
    std::uint64_t uncompressed = little(record + 24, 4);
    const std::size_t name_bytes = static_cast<std::size_t>(little(record + 28, 2));
    const std::size_t extra_bytes = static_cast<std::size_t>(little(record + 30, 2));
    const std::size_t comment_bytes = static_cast<std::size_t>(little(record + 32, 2));
    std::uint64_t offset = little(record + 42, 4);
    const std::size_t length = 46 + name_bytes + extra_bytes + comment_bytes;
    // The fixed 46 bytes were checked above; this covers the three variable parts before they are
    // read.
    if (at + length > records.size()) refuse("damaged central directory record");
    apply_zip64(record + 46 + name_bytes, extra_bytes, uncompressed, compressed, offset);
    const std::string local = file.read(offset, 30);
    if (little(bytes_of(local), 4) != kLocalSignature)
      refuse("no local header where a record points");
    // The name and extra lengths come from the local header, as they can differ from those in the
    // directory. With an offset of 100, a name of 5 and no extra field, the data starts at 135,
    // and 20 compressed bytes end it at 155.
    const std::uint64_t data_start =
        offset + 30 + little(bytes_of(local, 26), 2) + little(bytes_of(local, 28), 2);
    // A declared size the file cannot hold runs into the central directory: the range check
    // refuses it. The sum saturates rather than wraps.
    const std::uint64_t data_end =
        compressed > UINT64_MAX - data_start ? UINT64_MAX : data_start + compressed;
    // The name is copied by length and so keeps any NUL byte, which check_ranges() relies on.
    layout.entries.push_back({index, offset, data_end, std::string(records, at + 46, name_bytes)});
    at += length;
  }
  return layout;
}

}  // namespace pavix::zip
