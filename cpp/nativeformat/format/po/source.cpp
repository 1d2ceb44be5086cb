#include "po/source.hpp"

namespace pavix::po {
namespace {

std::unique_ptr<PoSource> open_over(std::unique_ptr<ByteSource> bytes, const std::string& path,
                                    const std::optional<std::string>& source_locale,
                                    const std::optional<std::string>& target_locale, PoMode mode,
                                    PoReadLimits limits) {
  auto source = std::make_unique<PoSource>(std::move(bytes), path, limits);
  source->mode = resolve_po_mode(mode, path);
  if (auto first = source->reader.read_po_line()) {
    if (first->msgid.empty()) {
      source->header = take_po_header_entry(std::move(*first));
    } else {
      source->pending = std::move(*first);
    }
  }
  source->nplurals = parse_plural_forms_header(source->header.fields);
  source->document =
      build_po_document_header(source->header, source->mode, source_locale, target_locale);
  return source;
}

}  // namespace

std::optional<NativePoEntry> PoSource::next_entry() {
  if (pending) {
    std::optional<NativePoEntry> entry = std::move(pending);
    pending.reset();
    return entry;
  }
  return reader.read_po_line();
}

std::unique_ptr<PoSource> open_po_source(const std::string& path,
                                         const std::optional<std::string>& source_locale,
                                         const std::optional<std::string>& target_locale,
                                         PoMode mode, PoReadLimits limits) {
  return open_over(std::make_unique<FileByteSource>(path), path, source_locale, target_locale, mode,
                   limits);
}

std::unique_ptr<PoSource> open_po_source_bytes(std::string_view bytes, const std::string& path,
                                               const std::optional<std::string>& source_locale,
                                               const std::optional<std::string>& target_locale,
                                               PoMode mode, PoReadLimits limits) {
  return open_over(std::make_unique<MemoryByteSource>(bytes), path, source_locale, target_locale,
                   mode, limits);
}

}  // namespace pavix::po
