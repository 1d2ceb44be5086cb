/*
 * Reads ZIP archives through libzip and turns its failures into the exceptions of this layer. An
 * Archive owns the libzip handle, describes entries from the directory and opens a MemberReader
 * for one of them. Readers share the inflation budget of their archive, so the bytes of all
 * members read count together, and they share the identity of the file noted at opening. When an
 * open or a read fails, that identity is compared with the file as it is now, so that a file
 * replaced meanwhile is reported as changed and not as damaged.
 */
#include "pavix/zip/archive.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>

#include "pavix/zip/libzip_api.hpp"

namespace pavix::zip {
namespace {

// Maps a libzip error to the layer's exceptions: system failures of opening or reading the
// file become OSError with their errno, everything else a ZipError of the matching kind.
[[noreturn]] void throw_libzip_error(zip_error_t* error, ErrorKind fallback) {
  // All three values are taken out first, the text as a copy, because the error object may be
  // released while the exception unwinds.
  const int code = libzip().zip_error_code_zip(error);
  const int system = libzip().zip_error_code_system(error);
  const std::string text = libzip().zip_error_strerror(error);
  switch (code) {
    case ZIP_ER_NOENT:
      throw OSError(ENOENT, io::os_error_text(ENOENT));
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
      // Only a system error with a real errno is the fault of the file system; a read failure
      // without one is reported as a file that is no archive.
      if (libzip().zip_error_system_type(error) == ZIP_ET_SYS && system != 0)
        throw OSError(system, io::os_error_text(system));
      throw_zip_error(ErrorKind::kNotZip, ErrorCode::zip_not_a_zip_file, text);
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
      throw_zip_error(ErrorKind::kNotZip, ErrorCode::zip_not_a_zip_file, text);
    case ZIP_ER_CRC:
      throw_zip_error(ErrorKind::kChecksum, ErrorCode::zip_member_checksum_wrong, text);
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      throw_zip_error(ErrorKind::kEncrypted, ErrorCode::zip_member_encrypted);
    case ZIP_ER_COMPNOTSUPP:
      throw_zip_error(ErrorKind::kUnsupportedMethod, ErrorCode::zip_compression_method_unsupported);
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
      throw_zip_error(ErrorKind::kDamagedData, ErrorCode::zip_member_data_damaged, text);
    case ZIP_ER_MEMORY:
      throw std::bad_alloc();
    // Codes without a case of their own take the kind the caller gave, since the same code means
    // different things while opening and while reading.
    default:
      throw_zip_error(fallback, ErrorCode::zip_failed, text);
  }
}

Archive open_from_source(zip_source_t* source, zip_error_t* error) {
  ::zip* archive = libzip().zip_open_from_source(source, ZIP_RDONLY, error);
  // libzip takes the source over only when the open succeeds. After a failure it still belongs to
  // this function and has to be freed here, before the throw.
  if (archive == nullptr) {
    libzip().zip_source_free(source);
    throw_libzip_error(error, ErrorKind::kNotZip);
  }
  return Archive::adopt(archive);
}

// Ties the error object to a scope, so that it is released when one of the throws above leaves
// that scope.
struct ErrorGuard {
  zip_error_t error;
  ErrorGuard() { libzip().zip_error_init(&error); }
  ~ErrorGuard() { libzip().zip_error_fini(&error); }
};

}  // namespace

// Takes ownership: the destructor of the returned Archive discards the handle, so the caller must
// not.
Archive Archive::adopt(::zip* archive) {
  return Archive(archive);
}

// Device and inode tell a file replaced under the same name, size and time tell one rewritten in
// place. The time is joined into nanoseconds: 5 s and 7 ns give 5000000007. A path that cannot be
// examined gives no value.
std::optional<SourceFile> SourceFile::observe(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return SourceFile{
      path, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::int64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// A file that can no longer be examined counts as changed.
bool SourceFile::changed() const {
  const std::optional<SourceFile> now = observe(path);
  return !now || now->device != device || now->inode != inode || now->size != size ||
         now->modified_ns != modified_ns;
}

void SourceFile::throw_if_changed() const {
  if (changed()) throw_zip_error(ErrorKind::kSourceChanged, ErrorCode::zip_source_changed, path);
}

Archive Archive::open_file(const std::string& path) {
  // c_str() ends at the first NUL, so a path with one inside would open a different, shorter name.
  if (path.find('\0') != std::string::npos) io::throw_nul_in_file_name();
  ErrorGuard guard;
  try {
    // Looked at before libzip reads it: a change during the opening shows later too.
    std::optional<SourceFile> observed = SourceFile::observe(path);
    // libzip says only "Operation not supported" of a directory.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      throw OSError(EISDIR, io::os_error_text(EISDIR));
    zip_source_t* source = libzip().zip_source_file_create(path.c_str(), 0, -1, &guard.error);
    if (source == nullptr) throw_libzip_error(&guard.error, ErrorKind::kNotZip);
    Archive archive = open_from_source(source, &guard.error);
    // Stored only after the open has succeeded; open() later passes the same object to each
    // reader.
    if (observed) archive.file_ = std::make_shared<const SourceFile>(std::move(*observed));
    return archive;
  } catch (const ZipError& error) {
    // The archive's own messages do not know which file they speak of.
    throw_zip_error(error.kind, ErrorCode::zip_file_failed, path, error.what());
  } catch (const OSError& error) {
    // libzip also says "no such file" for some damaged directories (a ZIP64 size marker
    // without its extra field): a file that is there is a damaged archive.
    struct stat info;
    if (error.errno_value == ENOENT && ::stat(path.c_str(), &info) == 0)
      throw_zip_error(ErrorKind::kNotZip, ErrorCode::zip_directory_damaged, path);
    throw OSError(error.errno_value, error.what(), path);
  }
}

// The buffer is neither copied nor freed by libzip (the third argument is 0), so the caller must
// keep `bytes` alive and unchanged as long as the archive and its readers are in use. No file
// stands behind it, so file_ stays empty and the checks for a changed file are skipped.
Archive Archive::open_memory(std::string_view bytes) {
  ErrorGuard guard;
  // libzip refuses a null buffer even for zero bytes.
  static const char kEmpty = 0;
  const char* data = bytes.empty() ? &kEmpty : bytes.data();
  zip_source_t* source = libzip().zip_source_buffer_create(data, bytes.size(), 0, &guard.error);
  if (source == nullptr) throw_libzip_error(&guard.error, ErrorKind::kNotZip);
  return open_from_source(source, &guard.error);
}

// The handle is taken out of `other` and replaced by null, so that only one of the two destructors
// discards it.
Archive::Archive(Archive&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      budget_(std::move(other.budget_)),
      file_(std::move(other.file_)) {}

Archive& Archive::operator=(Archive&& other) noexcept {
  if (this != &other) {
    // The archive held so far is discarded before its pointer is overwritten, or it would leak.
    // zip_discard closes without writing anything back.
    if (archive_ != nullptr) libzip().zip_discard(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
    budget_ = std::move(other.budget_);
    file_ = std::move(other.file_);
  }
  return *this;
}

Archive::~Archive() {
  if (archive_ != nullptr) libzip().zip_discard(archive_);
}

std::uint64_t Archive::size() const {
  const zip_int64_t count = libzip().zip_get_num_entries(archive_, 0);
  // A negative count, libzip's sign of failure, becomes 0, so loops over the entries simply do not
  // run.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Entry Archive::entry(std::uint64_t index) const {
  zip_stat_t stat;
  libzip().zip_stat_init(&stat);
  if (libzip().zip_stat_index(archive_, index, ZIP_FL_ENC_STRICT, &stat) != 0)
    throw_libzip_error(libzip().zip_get_error(archive_), ErrorKind::kNotZip);
  Entry entry;
  entry.index = index;
  // Each field is taken only when its valid bit is set; otherwise the default of Entry stands.
  if ((stat.valid & ZIP_STAT_NAME) != 0 && stat.name != nullptr) entry.name = stat.name;
  if ((stat.valid & ZIP_STAT_SIZE) != 0) entry.size = stat.size;
  if ((stat.valid & ZIP_STAT_COMP_SIZE) != 0) entry.compressed_size = stat.comp_size;
  if ((stat.valid & ZIP_STAT_CRC) != 0) entry.crc = stat.crc;
  if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0) entry.method = stat.comp_method;
  entry.encrypted =
      (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  // The attributes are optional: when the call fails, the entry keeps its defaults and no error is
  // raised.
  if (libzip().zip_file_get_external_attributes(archive_, index, 0, &opsys, &attributes) == 0) {
    entry.opsys = opsys;
    entry.external_attributes = attributes;
  }
  return entry;
}

std::string Archive::comment() const {
  int length = 0;
  const char* text = libzip().zip_get_archive_comment(archive_, &length, ZIP_FL_ENC_RAW);
  // Built from pointer and length, as the raw comment may contain NUL bytes.
  return text == nullptr || length <= 0 ? std::string() : std::string(text, length);
}

std::string Archive::entry_comment(std::uint64_t index) const {
  zip_uint32_t length = 0;
  const char* text = libzip().zip_file_get_comment(archive_, index, &length, ZIP_FL_ENC_RAW);
  return text == nullptr ? std::string() : std::string(text, length);
}

// A linear search on every call. Of several entries with the same name the lowest index wins.
// Names are fetched with the same flag as in entry(), so a name taken from there is found here.
std::optional<std::uint64_t> Archive::find(std::string_view name) const {
  const std::uint64_t count = size();
  for (std::uint64_t index = 0; index < count; ++index) {
    const char* stored = libzip().zip_get_name(archive_, index, ZIP_FL_ENC_STRICT);
    if (stored != nullptr && name == stored) return index;
  }
  return std::nullopt;
}

std::unique_ptr<MemberReader> Archive::open(std::uint64_t index) const {
  Entry described = entry(index);
  // Encryption and method are checked before libzip opens the member, so that the caller gets the
  // exact reason, with the method number where that is the obstacle.
  if (described.encrypted) throw_zip_error(ErrorKind::kEncrypted, ErrorCode::zip_member_encrypted);
  if (libzip().zip_compression_method_supported(described.method, 0) == 0)
    throw_zip_error(ErrorKind::kUnsupportedMethod,
                    ErrorCode::zip_compression_method_number_unsupported, described.method);
  zip_file_t* file = libzip().zip_fopen_index(archive_, index, 0);
  if (file == nullptr) {
    // The member's local header is read here, long after the directory: a file cut or
    // rewritten meanwhile fails here as the change it is.
    if (file_) file_->throw_if_changed();
    throw_libzip_error(libzip().zip_get_error(archive_), ErrorKind::kNotZip);
  }
  return std::make_unique<MemberReader>(file, std::move(described), budget_, file_);
}

std::string Archive::read_prefix(std::uint64_t index, std::uint64_t limit) const {
  auto reader = open(index);
  std::string bytes;
  // One byte more than the limit is wanted, so that the caller can tell a longer member from one
  // that just fits: with a limit of 100, a result of 101 bytes means there is more. In that case
  // reading stops short of the end, and the end checks of read_member() are not reached.
  const std::uint64_t wanted = limit + 1;
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(wanted, 1 << 16)));
  std::size_t filled = 0;
  while (filled < wanted) {
    // The buffer starts at no more than 64 KiB and doubles up to `wanted`, so a large limit costs
    // no memory for a small member. A limit of 100000 gives 65536 bytes, then 100001.
    if (filled == bytes.size())
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(wanted, bytes.size() * 2)));
    const std::size_t got = reader->read(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

MemberReader::MemberReader(::zip_file* file, Entry entry, std::shared_ptr<InflatedBudget> budget,
                           std::shared_ptr<const SourceFile> source)
    : file_(file),
      entry_(std::move(entry)),
      budget_(std::move(budget)),
      source_(std::move(source)) {}

MemberReader::~MemberReader() {
  if (file_ != nullptr) libzip().zip_fclose(file_);
}

std::size_t MemberReader::read(char* destination, std::size_t capacity) {
  try {
    return read_member(destination, capacity);
  } catch (const ZipError& error) {
    // A damaged member may only be the trace of a file rewritten during reading, so the change is
    // reported first. An exceeded budget is left out, since it says nothing about damage.
    if (source_ && error.kind != ErrorKind::kInflatedTotal) source_->throw_if_changed();
    throw;
  } catch (const OSError&) {
    if (source_) source_->throw_if_changed();
    throw;
  }
}

std::size_t MemberReader::read_member(char* destination, std::size_t capacity) {
  // A zero capacity returns here too, before a read of 0 bytes could be taken for the end of the
  // member.
  if (finished_ || capacity == 0) return 0;
  const std::uint64_t remaining = entry_.size - produced_;
  // One byte beyond the declared size is asked for, so that an overlong member shows itself.
  const std::size_t asked =
      static_cast<std::size_t>(std::min<std::uint64_t>(capacity, remaining + 1));
  const zip_int64_t got = libzip().zip_fread(file_, destination, asked);
  if (got < 0) {
    zip_error_t* error = libzip().zip_file_get_error(file_);
    // libzip may notice the early end itself. That is reported as a size mismatch, just like the
    // case below where it returns 0 too soon.
    if (libzip().zip_error_code_zip(error) == ZIP_ER_INCONS && produced_ < entry_.size)
      throw_zip_error(ErrorKind::kSizeMismatch, ErrorCode::zip_member_ends_early, entry_.name);
    throw_libzip_error(error, ErrorKind::kDamagedData);
  }
  if (static_cast<std::uint64_t>(got) > remaining) {
    // bytes_read() then tells the caller that the member ran long rather than short.
    produced_ += static_cast<std::uint64_t>(got);
    throw_zip_error(ErrorKind::kSizeMismatch, ErrorCode::zip_member_too_long, entry_.name);
  }
  if (got == 0) {
    // The end counts only if the declared size was reached. For a size of 10, ten bytes followed
    // by a read of 0 finish the member; seven bytes followed by 0 are refused.
    if (produced_ != entry_.size)
      throw_zip_error(ErrorKind::kSizeMismatch, ErrorCode::zip_member_ends_early, entry_.name);
    finished_ = true;
    return 0;
  }
  produced_ += static_cast<std::uint64_t>(got);
  // The budget is charged with the bytes really inflated, not the declared size. Reaching the
  // limit exactly is allowed, and the bytes that exceed it are already in `destination` when the
  // error is thrown.
  budget_->used += static_cast<std::uint64_t>(got);
  if (budget_->used > budget_->limit)
    throw_zip_error(ErrorKind::kInflatedTotal, ErrorCode::zip_members_inflate_too_much,
                    budget_->limit, entry_.name);
  return static_cast<std::size_t>(got);
}

}  // namespace pavix::zip
