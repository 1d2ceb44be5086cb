#include "po_output/header_unit.hpp"

#include <algorithm>
#include <string>

namespace pavix::po_output {
namespace {

// Appends `line` to the block of lines under `key`.
void append_line(TextMap& extensions, const char* key, std::string_view line) {
  auto [slot, fresh] = extensions.try_emplace(key, line);
  if (!fresh) slot->second.append("\n").append(line);
}

// A header unit's text as its fields stand: made of its parts where it has them, each code
// its original text, for a reading may render the text as markup ("&lt;" for "<" in a
// Last-Translator's address or a Plural-Forms expression); else the text itself.
std::string header_text(const unit::UnitRecord& record) {
  const std::string& text = record.target ? *record.target : record.source;
  if (!record.tags) return text;
  const unit::SegmentParts& parts =
      record.target ? record.tags->target_parts : record.tags->source_parts;
  const unit::TagMap& codes =
      record.target ? record.tags->target_tag_map : record.tags->source_tag_map;
  if (parts.empty()) return text;
  std::string fields;
  for (const unit::SegmentPart& part : parts) {
    if (!part.code) {
      fields += part.value;
      continue;
    }
    const auto code = std::find_if(codes.begin(), codes.end(),
                                   [&](const auto& entry) { return entry.first == part.value; });
    if (code == codes.end() || !code->second.original_text) return text;
    fields += *code->second.original_text;
  }
  return fields;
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
  for (const auto& [key, value] : split_header_fields(header_text(record)))
    pairs_set(fields, key, value);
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
