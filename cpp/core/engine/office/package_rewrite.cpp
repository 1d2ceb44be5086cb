/*
 * Rewrites the translated parts of a DOCX or PPTX package into another archive, and checks a
 * written package by opening it again. The source is opened and its type confirmed, then its
 * entries are taken in directory order: selected parts are parsed, preflighted, rewritten and
 * serialised, the others copied. One count of consumed units and one warning list run through all
 * the parts, and the count decides whether a part has changed. Leftover translations are counted
 * after the last part, when it is known which ones found no place.
 */
#include "office/package_rewrite.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "office/office_package.hpp"
#include "office/part_selection.hpp"
#include "office/xml_output.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/zip/writer.hpp"

namespace pavix::office {
namespace {

// Also the most data read between two polls while an entry is checked.
constexpr std::size_t kCopyBufferBytes = 1048576;

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The output file, closed on every path; a failed close is reported by `close`.
class OutputDescriptor {
 public:
  // There is no O_CREAT, so the file must exist already. O_TRUNC drops its old content at once,
  // even if the rewrite fails later.
  explicit OutputDescriptor(const std::string& path)
      : descriptor_(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)) {
    if (descriptor_ < 0) {
      // Saved first, because the calls that build the error may change errno.
      const int error_number = errno;
      throw table_error<OSError>(error_number, ErrorCode::os_error_on_file,
                                 std::strerror(error_number), path);
    }
  }
  ~OutputDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }
  void close() {
    const int descriptor = descriptor_;
    // Cleared before the close, so that the destructor does not close the same number again when
    // the close fails and throws; by then it may belong to another file.
    descriptor_ = -1;
    if (::close(descriptor) != 0) throw OSError(errno, std::strerror(errno));
  }

 private:
  int descriptor_;
};

// Copies an entry that is not rewritten with its compressed bytes, after reading it through
// once: an entry whose data disagrees with its directory record is refused, not passed on.
void copy_member(zip::Writer& writer, const zip::Archive& archive, std::uint64_t index,
                 const CancellationPoll& poll) {
  const zip::Entry entry = archive.entry(index);
  if (!entry.is_directory()) {
    try {
      const auto reader = archive.open(index);
      std::string buffer(kCopyBufferBytes, '\0');
      // Polls before each read, the final one that returns zero included. The bytes are thrown
      // away: reading to the end is what brings out a mismatch with the directory record.
      do poll();
      while (reader->read(buffer.data(), buffer.size()) != 0);
    } catch (const zip::ZipError& error) {
      // Only a size mismatch is turned into the office error that names the entry; other ZIP
      // errors go on unchanged.
      if (error.kind != zip::ErrorKind::kSizeMismatch) throw;
      throw_error(ErrorCode::office_entry_size_mismatch, entry.name);
    }
  }
  writer.copy_raw(archive, index);
}

std::string rewrite_xml_part(const std::string& bytes, const std::string& part,
                             const std::string& file_format, PartRewrite& rewrite) {
  rewrite.poll();
  const XmlTree tree = XmlTree::parse(bytes, part);
  const bool docx = file_format == "docx";
  if (docx) {
    preflight_docx_rewrite(tree.root(), rewrite);
  } else {
    preflight_pptx_rewrite(tree.root(), rewrite);
  }
  // Taken after the preflight, so that only units consumed by the rewrite itself make the part
  // count as changed.
  const std::int64_t before = rewrite.units_consumed;
  if (docx) {
    rewrite_docx_part(tree.root(), rewrite);
  } else {
    rewrite_pptx_part(tree.root(), rewrite);
  }
  // An untouched part is returned as it was read, since serialising its tree could alter markup
  // that no translation touched.
  if (rewrite.units_consumed == before) return bytes;
  rewrite.poll();
  return serialize_bounded(tree.root(), rewrite.options.limits.max_unit_bytes, part);
}

}  // namespace

PackageRewriteResult rewrite_package(const std::string& source_path, const std::string& output_path,
                                     const std::string& file_format, TranslationSpool& translations,
                                     const RewriteOptions& options, const CancellationPoll& poll) {
  PackageRewriteResult result;
  {
    const OfficePackage package = OfficePackage::open(source_path, options.limits);
    poll();
    const std::string detected = package.detect_format(options.limits);
    if (detected != file_format)
      throw_error(ErrorCode::office_package_kind_unexpected, upper(file_format), upper(detected));
    const std::vector<std::string> parts = file_format == "docx"
                                               ? docx_parts(package, options.limits)
                                               : pptx_parts(package, options.limits);
    const std::unordered_set<std::string> selected(parts.begin(), parts.end());
    // Opened only now, so a source that fails its checks or has the wrong type leaves the output
    // file as it was.
    OutputDescriptor output(output_path);
    zip::Writer writer(output.get());
    writer.set_comment(package.archive().comment());
    writer.set_poll([&poll] { poll(); });
    const std::vector<std::string>& names = package.names();
    for (std::uint64_t index = 0; index < names.size(); ++index) {
      poll();
      const std::string& name = names[index];
      if (selected.count(name) == 0) {
        copy_member(writer, package.archive(), index, poll);
        continue;
      }
      const std::string bytes = package.read_bounded(name, options.limits);
      PartRewrite rewrite{name, translations, options, result.warnings, result.units_consumed,
                          poll};
      // The count runs over the whole package, so it is compared with its value before this part:
      // 7 before and 7 after copies the compressed entry, 7 before and 9 after writes the new
      // bytes.
      const std::int64_t before = result.units_consumed;
      const std::string rewritten = rewrite_xml_part(bytes, name, file_format, rewrite);
      if (result.units_consumed == before) {
        writer.copy_raw(package.archive(), index);
      } else {
        writer.add_in_place_of(package.archive(), index, rewritten);
      }
    }
    // The archive is completed while the descriptor is still open. The explicit close then reports
    // a failure that the destructor would swallow.
    writer.finish();
    output.close();
  }
  poll();
  const std::int64_t extra = translations.extra_count();
  // The output is already complete at this point; an error still makes the whole rewrite fail,
  // while a warning speaks for the package with the number left over.
  if (extra != 0) {
    if (options.extra_is_error) throw_error(ErrorCode::office_translations_unmatched, extra);
    result.warnings.push_back({"office.extra_translation",
                               error_text(ErrorCode::office_translations_unmatched, {extra}),
                               std::nullopt, std::nullopt});
  }
  return result;
}

void validate_written_package(const std::string& path, const std::string& file_format,
                              const OfficeOptions& options, const CancellationPoll& poll) {
  poll();
  // The ratio bound guards against untrusted packages; this one pavix wrote itself, and a
  // translation that repeats ("TODO" everywhere) compresses as well as it likes.
  OfficeOptions written = options;
  written.max_compression_ratio = std::numeric_limits<double>::infinity();
  std::string detected;
  try {
    const OfficePackage package = OfficePackage::open(path, written);
    poll();
    detected = package.detect_format(options);
  } catch (const zip::ZipError&) {
    // Only ZIP errors are translated here; errors of other types from the opening checks keep
    // their own names.
    throw_error(ErrorCode::office_output_not_zip);
  }
  if (detected != file_format) throw_error(ErrorCode::office_output_kind_wrong, upper(file_format));
}

}  // namespace pavix::office
