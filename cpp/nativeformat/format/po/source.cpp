#include "po/source.hpp"

#include <functional>
#include <utility>

#include "pavix/common/errors.hpp"
#include "po/plural_rule.hpp"

namespace pavix::po {
namespace {

using OpenBytes = std::function<std::unique_ptr<ByteSource>()>;

// The header that stands after other entries (as the gettext tools and polib take it): the
// first live entry with an empty msgid and no msgctxt, found by a reading of its own over
// the same bytes, with its place among the entries. A catalogue the look-ahead cannot read
// to its end keeps the entries it could read; the main reading meets the same fault.
std::optional<std::pair<std::uint64_t, NativePoEntry>> later_header(const OpenBytes& open,
                                                                    const std::string& path,
                                                                    PoReadLimits limits) {
  try {
    PoEntryReader reader(open(), path, limits);
    std::uint64_t ordinal = 0;
    while (auto entry = reader.read_po_line()) {
      if (ordinal > 0 && entry->msgid.empty() && !entry->msgctxt && !entry->obsolete)
        return std::make_pair(ordinal, std::move(*entry));
      ++ordinal;
    }
  } catch (const Error&) {
  }
  return std::nullopt;
}

// Whether the plural messages of a catalogue with `header` read in `mode` take the target
// locale's forms: a template's header gives no rule (its placeholder, or none in a template).
bool takes_target_forms(const PoHeaderEntryData& header, PoMode mode) {
  if (mode == PoMode::target_as_source) return false;
  const std::string* rule = plural_forms_field(header.fields);
  return rule ? is_placeholder_plural_forms(*rule) : mode == PoMode::source;
}

std::unique_ptr<PoSource> open_over(const OpenBytes& open, const std::string& path,
                                    const std::optional<std::string>& source_locale,
                                    const std::optional<std::string>& target_locale, PoMode mode,
                                    PoReadLimits limits,
                                    const std::optional<std::string>& target_plural_forms) {
  auto source = std::make_unique<PoSource>(open(), path, limits);
  source->mode = resolve_po_mode(mode, path);
  if (auto first = source->reader.read_po_line()) {
    source->entries_read = 1;
    if (first->msgid.empty()) {
      source->header = take_po_header_entry(std::move(*first));
    } else {
      source->pending = std::move(*first);
      if (auto later = later_header(open, path, limits)) {
        source->header_ordinal = later->first;
        source->header = take_po_header_entry(std::move(later->second));
      }
    }
  }
  source->nplurals = parse_plural_forms_header(source->header.fields);
  if (source->mode == PoMode::gettext)
    source->plural_rule = carried_plural_rule(source->header.fields, path);
  if (target_locale && !target_locale->empty() && target_plural_forms &&
      takes_target_forms(source->header, source->mode)) {
    source->template_forms = true;
    source->nplurals = parse_plural_forms_header({{"Plural-Forms", *target_plural_forms}});
    source->plural_rule = *target_plural_forms;
  }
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
  for (;;) {
    std::optional<NativePoEntry> entry = reader.read_po_line();
    if (!entry) return entry;
    if (header_ordinal && entries_read++ == *header_ordinal) continue;  // the header
    return entry;
  }
}

std::unique_ptr<PoSource> open_po_source(const std::string& path,
                                         const std::optional<std::string>& source_locale,
                                         const std::optional<std::string>& target_locale,
                                         PoMode mode, PoReadLimits limits,
                                         const std::optional<std::string>& target_plural_forms) {
  return open_over([&path] { return std::make_unique<FileByteSource>(path); }, path, source_locale,
                   target_locale, mode, limits, target_plural_forms);
}

std::unique_ptr<PoSource> open_po_source_bytes(
    std::string_view bytes, const std::string& path,
    const std::optional<std::string>& source_locale,
    const std::optional<std::string>& target_locale, PoMode mode, PoReadLimits limits,
    const std::optional<std::string>& target_plural_forms) {
  return open_over([bytes] { return std::make_unique<MemoryByteSource>(bytes); }, path,
                   source_locale, target_locale, mode, limits, target_plural_forms);
}

}  // namespace pavix::po
