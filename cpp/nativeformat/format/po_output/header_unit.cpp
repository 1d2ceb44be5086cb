#include "po_output/header_unit.hpp"

namespace pavix::po_output {
namespace {

// Appends `line` to the block of lines under `key`.
void append_line(TextMap& extensions, const char* key, std::string_view line) {
  auto [slot, fresh] = extensions.try_emplace(key, line);
  if (!fresh) slot->second.append("\n").append(line);
}

}  // namespace

bool is_gettext_domain_header_unit(const unit::UnitRecord& record) {
  for (const auto& [key, value] : record.extensions) {
    if (key == "xliff_restype" && value == "x-gettext-domain-header") return true;
  }
  return false;
}

void fold_po_header_unit(TextMap& extensions, std::vector<TextPair>& fields,
                         const unit::UnitRecord& record) {
  const std::string& text = record.target ? *record.target : record.source;
  for (const auto& [key, value] : split_header_fields(text)) pairs_set(fields, key, value);
  for (const unit::CommentRecord& comment : record.comments) {
    const std::string* kind = nullptr;
    for (const auto& [key, value] : comment.extensions) {
      if (key == "po_comment_kind") {
        kind = &value;
        break;
      }
    }
    const char* target_key = kind && *kind == "translator" ? "po_header_translator_comments"
                                                           : "po_header_extracted_comments";
    append_line(extensions, target_key, comment.context);
  }
  // Its flags: "fuzzy" for a draft, then its own (the header keeps each once).
  if (record.status == unit::NativeStatus::Draft)
    append_line(extensions, "po_header_flags", "fuzzy");
  for (const auto& [key, value] : record.extensions) {
    if (key != "flags") continue;
    for (const std::string& flag : split_po_flags(value, FuzzyFlag::kept))
      append_line(extensions, "po_header_flags", flag);
  }
}

}  // namespace pavix::po_output
