#include "po_output/header_unit.hpp"

namespace pavix::po_output {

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
    auto [slot, fresh] = extensions.try_emplace(target_key, comment.context);
    if (!fresh) slot->second.append("\n").append(comment.context);
  }
}

}  // namespace pavix::po_output
