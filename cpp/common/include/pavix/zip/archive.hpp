// Reading ZIP packages (XLSX, IDML, DOCX, PPTX and plain archives): the one way into libzip
// for every reader of the tree. The central directory is read as the archive declares it
// (names, sizes, flags, external attributes; ZIP64 records included) without touching member
// data, so a caller can refuse a package on its directory alone before anything is
// decompressed. Member data is read in bounded pieces: a member that yields more or fewer
// bytes than its declared size, or whose bytes do not match its CRC-32, fails instead of
// being handed out whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/zip/limits.hpp"

struct zip;
struct zip_file;

namespace pavix::zip {

// Why a ZIP operation failed. Callers that must treat some failures as "not a package" (format
// detection) and pass the others on switch on this.
enum class ErrorKind {
  kNotZip,             // no end-of-central-directory record, or a directory that contradicts itself
  kChecksum,           // a member's bytes do not match its CRC-32
  kSizeMismatch,       // a member yields more or fewer bytes than its declared size
  kEncrypted,          // the member is encrypted; packages are never decrypted
  kUnsupportedMethod,  // compression method other than stored and deflate (and what libzip knows)
  kDamagedData,        // compressed data that does not decompress
  kInflatedTotal,      // the members read from one archive yield more than its bound together
  kWrite,              // writing an archive failed (see writer.hpp)
  kSourceChanged,      // the archive's file changed or was cut while it was being read
};

// A ZIP failure: a value error whose message says what went wrong; `kind` classifies it.
// Failures of the operating system (a missing file, no permission, a failed read) are
// pavix::OSError instead.
struct ZipError : ValueError {
  ZipError(ErrorKind error_kind, const std::string& message)
      : ValueError(message), kind(error_kind) {}
  // The same with a message of the table (error_message(entry, ...)).
  ZipError(ErrorKind error_kind, ErrorCode entry, std::vector<MessagePart> message_parts)
      : ValueError(entry, std::move(message_parts)), kind(error_kind) {}
  ErrorKind kind;
};

// Throws the ZipError of `kind` whose message is the row `code` with `arguments` in its slots.
template <class... Arguments>
[[noreturn]] void throw_zip_error(ErrorKind kind, ErrorCode code, const Arguments&... arguments) {
  throw table_error<ZipError>(kind, code, arguments...);
}

// One member as the central directory declares it. Nothing here is checked against the data.
struct Entry {
  std::uint64_t index = 0;
  // The name as UTF-8: stored bytes when the entry's UTF-8 flag (bit 11) is set, otherwise
  // decoded from code page 437, as the ZIP format defines and Python's zipfile reads it.
  std::string name;
  std::uint64_t size = 0;             // declared uncompressed size (ZIP64 value when present)
  std::uint64_t compressed_size = 0;  // declared compressed size
  std::uint32_t crc = 0;              // declared CRC-32 of the uncompressed bytes
  std::int32_t method = 0;            // compression method number (0 stored, 8 deflate, ...)
  bool encrypted = false;             // bit 0 of the general-purpose flags
  std::uint8_t opsys = 0;             // "version made by" host system (3 is Unix)
  std::uint32_t external_attributes = 0;

  // The name ends with "/".
  bool is_directory() const { return !name.empty() && name.back() == '/'; }
  // The Unix file type in the upper 16 bits of the external attributes is a symbolic link.
  bool is_symlink() const { return file_type() == 0120000; }
  // A symbolic link, device, FIFO or socket: a Unix file type other than none, a regular file
  // or a directory. Unpacking such an entry makes something other than a file.
  bool is_special_file() const {
    const std::uint32_t type = file_type();
    return type != 0 && type != 0100000 && type != 0040000;
  }
  std::uint32_t file_type() const { return (external_attributes >> 16) & 0170000; }
};

class MemberReader;

// The file an archive was opened from, as it was then: a read that fails later is blamed on
// the file when it is no longer that file (cut, rewritten or replaced meanwhile), since a
// damaged package and one changed under the run need different remedies.
struct SourceFile {
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;

  // Records the file at `path` as it is now; std::nullopt when it cannot be looked at.
  static std::optional<SourceFile> observe(const std::string& path);
  // The file at `path` is missing or differs from what was recorded.
  bool changed() const;
  // Throws ZipError(kSourceChanged) naming the file when changed().
  void throw_if_changed() const;
};

// The uncompressed bytes every reader of one archive has handed out, against their bound.
struct InflatedBudget {
  std::uint64_t used = 0;
  std::uint64_t limit = kMaxInflatedBytesPerArchive;
};

// An archive open for reading. Move-only; closing happens in the destructor. All the readers
// opened on it share one budget of uncompressed bytes (kMaxInflatedBytesPerArchive): a read
// that passes it fails with ZipError(kInflatedTotal).
class Archive {
 public:
  // Opens the archive at `path` and reads its central directory. Throws pavix::OSError when
  // the file cannot be opened or read, ZipError(kNotZip) when it is no ZIP archive. Entries
  // with the same name are kept, each under its own index.
  static Archive open_file(const std::string& path);
  // The same over bytes in memory; the caller keeps `bytes` alive as long as the archive
  // and every reader opened on it.
  static Archive open_memory(std::string_view bytes);

  Archive(Archive&&) noexcept;
  Archive& operator=(Archive&&) noexcept;
  ~Archive();

  // Number of entries in the central directory.
  std::uint64_t size() const;
  // Entry `index` (< size()), read from the directory. Throws ZipError(kNotZip) for a
  // directory record libzip cannot read.
  Entry entry(std::uint64_t index) const;
  // The archive comment, as stored (empty when there is none).
  std::string comment() const;
  // The comment of entry `index`, as stored (empty when there is none).
  std::string entry_comment(std::uint64_t index) const;
  // Index of the first entry whose decoded name equals `name` exactly, if any.
  std::optional<std::uint64_t> find(std::string_view name) const;

  // A reader of entry `index`'s uncompressed bytes. Throws ZipError(kEncrypted) for an
  // encrypted entry, ZipError(kUnsupportedMethod) for a method libzip cannot decompress.
  std::unique_ptr<MemberReader> open(std::uint64_t index) const;
  // Up to `limit` uncompressed bytes of entry `index`: reading stops after `limit` + 1 bytes,
  // and the result then holds `limit` + 1 bytes so that the caller sees the excess. The size
  // and CRC checks run only when the member was read to its end.
  std::string read_prefix(std::uint64_t index, std::uint64_t limit) const;

  // Lowers the budget of uncompressed bytes of this archive's readers to `limit`.
  void limit_inflated_bytes(std::uint64_t limit) { budget_->limit = limit; }
  std::uint64_t inflated_bytes() const { return budget_->used; }

  // Takes ownership of an archive libzip has opened (the layer's own constructors use it).
  static Archive adopt(::zip* archive);

  // The libzip handle, for the writer's raw copies; not for readers.
  ::zip* native() const { return archive_; }
  // The file the archive was opened from; null for an archive in memory.
  const std::shared_ptr<const SourceFile>& source_file() const { return file_; }

 private:
  explicit Archive(::zip* archive)
      : archive_(archive), budget_(std::make_shared<InflatedBudget>()) {}
  ::zip* archive_ = nullptr;
  std::shared_ptr<InflatedBudget> budget_;
  std::shared_ptr<const SourceFile> file_;
};

// The uncompressed bytes of one member, read front to back. It never hands out more than the
// declared size: a member that decompresses to more fails with kSizeMismatch as soon as the
// excess byte appears, one that ends early fails at its end, and a CRC-32 mismatch fails at the
// end with kChecksum; every byte counts against the archive's budget (kInflatedTotal). After
// a throw the reader must not be used again.
class MemberReader final : public io::ByteSource {
 public:
  MemberReader(::zip_file* file, Entry entry, std::shared_ptr<InflatedBudget> budget,
               std::shared_ptr<const SourceFile> source = nullptr);
  ~MemberReader() override;
  MemberReader(const MemberReader&) = delete;
  MemberReader& operator=(const MemberReader&) = delete;

  // Copies up to `capacity` bytes; 0 only at the end of a member that matched its size and
  // CRC. Throws ZipError (kSizeMismatch, kChecksum, kDamagedData), or kSourceChanged when a
  // read fails because the archive's file changed since it was opened.
  std::size_t read(char* destination, std::size_t capacity) override;

  const Entry& entry() const { return entry_; }
  // Bytes handed out; after a kSizeMismatch throw, more than the declared size when the member
  // ran long.
  std::uint64_t bytes_read() const { return produced_; }

 private:
  std::size_t read_member(char* destination, std::size_t capacity);

  ::zip_file* file_;
  Entry entry_;
  std::shared_ptr<InflatedBudget> budget_;
  std::shared_ptr<const SourceFile> source_;
  std::uint64_t produced_ = 0;
  bool finished_ = false;
};

}  // namespace pavix::zip
