#include "pavix/zip/writer.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pavix/zip/libzip_api.hpp"

namespace pavix::zip {

// The write side of a libzip source over the caller's descriptor. libzip asks a new archive's
// source for its state first (it has none: "no such file", so the archive starts empty),
// then writes members, seeks back to complete their local headers and commits.
struct Writer::Sink {
  int descriptor;
  zip_error_t error;
  int failed_errno = 0;
  // The caller's poll (set_poll) and what it threw, which ended the write.
  std::function<void()> poll;
  std::exception_ptr poll_failure;

  explicit Sink(int fd) : descriptor(fd) { libzip().zip_error_init(&error); }
  ~Sink() { libzip().zip_error_fini(&error); }

  zip_int64_t fail(int code) {
    failed_errno = errno;
    libzip().zip_error_set(&error, code, failed_errno);
    return -1;
  }

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* sink = static_cast<Sink*>(state);
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT:
        libzip().zip_error_set(&sink->error, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_ERROR:
        return libzip().zip_error_to_data(&sink->error, data, length);
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_COMMIT_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
        return 0;
      case ZIP_SOURCE_BEGIN_WRITE:
        if (::lseek(sink->descriptor, 0, SEEK_SET) < 0) return sink->fail(ZIP_ER_SEEK);
        return 0;
      case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t left = length;
        while (left > 0) {
          const ssize_t wrote = ::write(sink->descriptor, bytes, left);
          if (wrote < 0) {
            if (errno == EINTR) continue;
            return sink->fail(ZIP_ER_WRITE);
          }
          bytes += wrote;
          left -= static_cast<zip_uint64_t>(wrote);
        }
        return static_cast<zip_int64_t>(length);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        // What ZIP_SOURCE_GET_ARGS does, through the table (the macro names libzip directly).
        if (length < sizeof(zip_source_args_seek_t)) {
          libzip().zip_error_set(&sink->error, ZIP_ER_INVAL, 0);
          return -1;
        }
        auto* args = static_cast<zip_source_args_seek_t*>(data);
        if (::lseek(sink->descriptor, args->offset, args->whence) < 0)
          return sink->fail(ZIP_ER_SEEK);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        const off_t position = ::lseek(sink->descriptor, 0, SEEK_CUR);
        if (position < 0) return sink->fail(ZIP_ER_TELL);
        return position;
      }
      default:
        libzip().zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  // libzip asks before each member and after each chunk it writes whether to stop: the poll
  // runs there, and an exception it throws (nothing may cross libzip) stops the write.
  static int cancel(::zip*, void* state) {
    auto* sink = static_cast<Sink*>(state);
    try {
      sink->poll();
      return 0;
    } catch (...) {
      sink->poll_failure = std::current_exception();
      return 1;
    }
  }
};

namespace {

[[noreturn]] void throw_write_error(zip_error_t* error) {
  const int system = libzip().zip_error_code_system(error);
  if (libzip().zip_error_system_type(error) == ZIP_ET_SYS && system != 0)
    throw OSError(system, io::os_error_text(system));
  throw_zip_error(ErrorKind::kWrite, ErrorCode::zip_archive_not_written,
                  libzip().zip_error_strerror(error));
}

// The chunks a text part is read in before it is packed.
constexpr std::size_t kWrittenTextChunkBytes = 65536;

// Refuses a text part whose file does not hold the `written` bytes its writer put there.
// Only this process reaches such a file, yet a file cut short under a writer that goes on
// holds the writes after the cut behind a hole of NUL bytes, at the size it would have had.
void check_written_text(std::string_view name, int descriptor, std::uint64_t written) {
  struct stat info;
  if (::fstat(descriptor, &info) != 0) throw OSError(errno, io::os_error_text(errno));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::string part(name);
  if (size != written) {
    throw table_error<OSError>(EIO, ErrorCode::zip_part_size_not_as_written, part, size, written);
  }
  std::vector<char> buffer(kWrittenTextChunkBytes);
  for (std::uint64_t offset = 0; offset < size;) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
    const ssize_t got = ::pread(descriptor, buffer.data(), wanted, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw OSError(errno, io::os_error_text(errno));
    if (got == 0) {
      throw table_error<OSError>(EIO, ErrorCode::zip_part_size_not_as_written, part, offset,
                                 written);
    }
    const void* hole = std::memchr(buffer.data(), 0, static_cast<std::size_t>(got));
    if (hole != nullptr) {
      const auto at =
          offset + static_cast<std::uint64_t>(static_cast<const char*>(hole) - buffer.data());
      throw table_error<OSError>(EIO, ErrorCode::zip_part_hole, part, at, written);
    }
    offset += static_cast<std::uint64_t>(got);
  }
}

// The same for an error held in a local zip_error_t, which is released first.
[[noreturn]] void throw_local_write_error(zip_error_t& error) {
  try {
    throw_write_error(&error);
  } catch (...) {
    libzip().zip_error_fini(&error);
    throw;
  }
}

}  // namespace

Writer::Writer(int descriptor) : sink_(new Sink(descriptor)) {
  zip_error_t error;
  libzip().zip_error_init(&error);
  zip_source_t* source = libzip().zip_source_function_create(&Sink::callback, sink_, &error);
  if (source != nullptr) {
    archive_ = libzip().zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive_ == nullptr) libzip().zip_source_free(source);
  }
  if (archive_ == nullptr) {
    delete sink_;
    sink_ = nullptr;
    throw_local_write_error(error);
  }
  libzip().zip_error_fini(&error);
}

Writer::~Writer() {
  if (archive_ != nullptr) libzip().zip_discard(archive_);
  delete sink_;
}

std::uint64_t Writer::add_source(std::string_view name, zip_source* source) {
  const std::string terminated(name);
  const zip_int64_t index =
      libzip().zip_file_add(archive_, terminated.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    libzip().zip_source_free(source);
    throw_zip_error(ErrorKind::kWrite, ErrorCode::zip_member_not_added, terminated,
                    libzip().zip_error_strerror(libzip().zip_get_error(archive_)));
  }
  return static_cast<std::uint64_t>(index);
}

std::uint64_t Writer::add(std::string_view name, std::string_view data, Compression compression) {
  void* copy = std::malloc(data.empty() ? 1 : data.size());
  if (copy == nullptr) throw std::bad_alloc();
  if (!data.empty()) std::memcpy(copy, data.data(), data.size());
  zip_source_t* source = libzip().zip_source_buffer(archive_, copy, data.size(), 1);
  if (source == nullptr) {
    std::free(copy);
    throw std::bad_alloc();
  }
  const std::uint64_t index = add_source(name, source);
  libzip().zip_set_file_compression(
      archive_, index, compression == Compression::kStored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  return index;
}

namespace {

// The Unix mode of a written entry is a plain file or directory with its permission bits:
// set-user-id, set-group-id and sticky bits are dropped, and a link, device, FIFO or socket
// type (which the preflight refuses on reading) becomes a plain file.
std::uint32_t safe_external_attributes(const Entry& entry) {
  std::uint32_t mode = entry.external_attributes >> 16;
  const std::uint32_t type = mode & 0170000;
  mode &= 0777;
  if (type == 0040000) {
    mode |= 0040000;
  } else if (type != 0) {
    mode |= 0100000;
  }
  return (mode << 16) | (entry.external_attributes & 0xFFFF);
}

// Copies the extra fields of entry `index` of `source` to entry `added`, the local header's
// and the central record's each as stored (libzip keeps its own ZIP64 and UTF-8 name fields
// out of both lists and writes them itself where they are needed).
void copy_extra_fields(::zip* source, std::uint64_t index, ::zip* target, std::uint64_t added) {
  for (const zip_flags_t where : {ZIP_FL_LOCAL, ZIP_FL_CENTRAL}) {
    const zip_int16_t count = libzip().zip_file_extra_fields_count(source, index, where);
    for (zip_int16_t field = 0; field < count; ++field) {
      zip_uint16_t id = 0;
      zip_uint16_t length = 0;
      const zip_uint8_t* data = libzip().zip_file_extra_field_get(
          source, index, static_cast<zip_uint16_t>(field), &id, &length, where);
      if (data == nullptr) continue;
      if (libzip().zip_file_extra_field_set(target, added, id, ZIP_EXTRA_FIELD_NEW, data, length,
                                            where) != 0)
        throw_zip_error(ErrorKind::kWrite, ErrorCode::zip_extra_field_not_copied,
                        libzip().zip_error_strerror(libzip().zip_get_error(target)));
    }
  }
}

}  // namespace

void Writer::copy_metadata(const Archive& source, const Entry& entry, std::uint64_t added) {
  zip_stat_t stat;
  libzip().zip_stat_init(&stat);
  if (libzip().zip_stat_index(source.native(), entry.index, 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_MTIME) != 0)
    libzip().zip_file_set_mtime(archive_, added, stat.mtime, 0);
  libzip().zip_file_set_external_attributes(archive_, added, 0, entry.opsys,
                                            safe_external_attributes(entry));
  copy_extra_fields(source.native(), entry.index, archive_, added);
  const std::string comment = source.entry_comment(entry.index);
  if (!comment.empty())
    libzip().zip_file_set_comment(archive_, added, comment.data(),
                                  static_cast<zip_uint16_t>(comment.size()), 0);
}

void Writer::compress_like(const Entry& entry, std::uint64_t added, int level) {
  // Level 6 by default, zlib's own, as most ZIP writers use: libzip's default (the best
  // compression) costs about three times the time for a few per cent of size.
  if (entry.method == ZIP_CM_STORE)
    libzip().zip_set_file_compression(archive_, added, ZIP_CM_STORE, 0);
  else
    libzip().zip_set_file_compression(archive_, added, ZIP_CM_DEFLATE, level);
}

void Writer::replace_from_file(const Archive& source, std::uint64_t index,
                               const std::string& path) {
  const Entry original = source.entry(index);
  zip_source_t* data = libzip().zip_source_file(archive_, path.c_str(), 0, -1);
  if (data == nullptr) throw_write_error(libzip().zip_get_error(archive_));
  const std::uint64_t added = add_source(original.name, data);
  compress_like(original, added);
  copy_metadata(source, original, added);
}

void Writer::copy_raw(const Archive& source, std::uint64_t index,
                      std::optional<std::string_view> name) {
  const Entry original = source.entry(index);
  if (original.encrypted) throw_zip_error(ErrorKind::kEncrypted, ErrorCode::zip_member_encrypted);
  zip_source_t* data =
      libzip().zip_source_zip(archive_, source.native(), index, ZIP_FL_COMPRESSED, 0, -1);
  if (data == nullptr) throw_write_error(libzip().zip_get_error(archive_));
  const std::uint64_t added = add_source(name.value_or(original.name), data);
  libzip().zip_set_file_compression(archive_, added, original.method, 0);
  copy_metadata(source, original, added);
  const std::shared_ptr<const SourceFile>& file = source.source_file();
  if (file && std::find(copied_from_.begin(), copied_from_.end(), file) == copied_from_.end())
    copied_from_.push_back(file);
}

void Writer::add_in_place_of(const Archive& source, std::uint64_t index, std::string_view data) {
  const Entry original = source.entry(index);
  const std::uint64_t added = add(original.name, data, Compression::kStored);
  compress_like(original, added);
  copy_metadata(source, original, added);
}

std::uint64_t Writer::add_open_file(std::string_view name, int descriptor) {
  // The duplicate shares the file offset: libzip reads from where it stands.
  if (::lseek(descriptor, 0, SEEK_SET) < 0) throw OSError(errno, io::os_error_text(errno));
  const int own = ::dup(descriptor);
  if (own < 0) throw OSError(errno, io::os_error_text(errno));
  FILE* file = ::fdopen(own, "rb");
  if (file == nullptr) {
    const int failure = errno;
    ::close(own);
    throw OSError(failure, io::os_error_text(failure));
  }
  zip_error_t error;
  libzip().zip_error_init(&error);
  zip_source_t* data = libzip().zip_source_filep_create(file, 0, -1, &error);
  if (data == nullptr) {
    std::fclose(file);
    throw_local_write_error(error);
  }
  libzip().zip_error_fini(&error);
  return add_source(name, data);
}

void Writer::add_file_like(const Archive& source, std::uint64_t index, int descriptor, int level) {
  const Entry original = source.entry(index);
  const std::uint64_t added = add_open_file(original.name, descriptor);
  compress_like(original, added, level);
  copy_metadata(source, original, added);
}

std::uint64_t Writer::add_file(std::string_view name, int descriptor, int level) {
  const std::uint64_t added = add_open_file(name, descriptor);
  libzip().zip_set_file_compression(archive_, added, ZIP_CM_DEFLATE, level);
  return added;
}

std::uint64_t Writer::add_written_text(std::string_view name, int descriptor, int level,
                                       std::uint64_t written) {
  check_written_text(name, descriptor, written);
  return add_file(name, descriptor, level);
}

void Writer::set_comment(std::string_view comment) {
  if (libzip().zip_set_archive_comment(archive_, comment.data(),
                                       static_cast<zip_uint16_t>(comment.size())) != 0)
    throw_write_error(libzip().zip_get_error(archive_));
}

void Writer::set_poll(std::function<void()> poll) {
  sink_->poll = std::move(poll);
  if (libzip().zip_register_cancel_callback_with_state(archive_, &Sink::cancel, nullptr, sink_) !=
      0)
    throw_write_error(libzip().zip_get_error(archive_));
}

void Writer::finish() {
  ::zip* archive = std::exchange(archive_, nullptr);
  if (libzip().zip_close(archive) == 0) {
    // Raw copies are not checked against their CRC-32: a member rewritten in place meanwhile
    // would be copied damaged, and a package read partly before and partly after a change
    // is neither; such a package is refused rather than published.
    for (const std::shared_ptr<const SourceFile>& file : copied_from_) file->throw_if_changed();
    return;
  }
  zip_error_t error;
  libzip().zip_error_init(&error);
  libzip().zip_error_set(&error, libzip().zip_error_code_zip(libzip().zip_get_error(archive)),
                         sink_->failed_errno != 0
                             ? sink_->failed_errno
                             : libzip().zip_error_code_system(libzip().zip_get_error(archive)));
  libzip().zip_discard(archive);
  if (sink_->poll_failure) {
    libzip().zip_error_fini(&error);
    std::rethrow_exception(sink_->poll_failure);
  }
  try {
    for (const std::shared_ptr<const SourceFile>& file : copied_from_) file->throw_if_changed();
    throw_write_error(&error);
  } catch (...) {
    libzip().zip_error_fini(&error);
    throw;
  }
}

}  // namespace pavix::zip
