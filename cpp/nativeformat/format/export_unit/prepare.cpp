/*
 * Reduces a unit record to the flat form the XML writer takes, or declines it. prepare_export_unit
 * does its refusals on the record first, then walks the targets, picks one for XLIFF and moves the
 * texts over. The XML 1.0 predicates are separate and it does not call them, so a unit it returns
 * may still hold characters that XML forbids.
 */
#include "export_unit/prepare.hpp"

#include "unit/status.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::export_unit {
namespace {

using xml_output::is_xml10_text;

// Parts that are plain text and spell `text` exactly (no parts at all is fine too).
bool parts_spell(const unit::SegmentParts& parts, const std::optional<std::string>& text) {
  if (parts.empty()) return true;
  if (!text) return false;
  std::string joined;
  for (const unit::SegmentPart& part : parts) {
    if (part.code) return false;
    joined += part.value;
  }
  return joined == *text;
}

// Dereferences the tags, so the caller must have tested that they are present.
bool tags_are_plain(const unit::UnitRecord& record) {
  const unit::TagsRecord& tags = *record.tags;
  return tags.source_tag_map.empty() && tags.target_tag_map.empty() &&
         parts_spell(tags.source_parts, record.source) &&
         parts_spell(tags.target_parts, record.target);
}

}  // namespace

std::optional<xml_output::XmlUnit> prepare_export_unit(std::string unit_id, unit::UnitRecord record,
                                                       const unit::ReaderHeader& header,
                                                       bool xliff) {
  // Tags are dropped from the result, so XLIFF accepts them only when they add nothing: source
  // parts "Hel" and "lo" for the source "Hello" pass, a part with a code does not.
  if (record.tags && (!xliff || !tags_are_plain(record))) return std::nullopt;
  if (record.plural || !record.meta.empty() || !record.comments.empty()) return std::nullopt;
  if (!xliff && (record.previous_context || record.next_context)) return std::nullopt;
  if (xliff && !header.target_locale && !record.targets.empty()) return std::nullopt;
  for (const auto& pair : record.extensions) {
    if (pair.first.starts_with("property.")) return std::nullopt;
  }

  xml_output::XmlUnit out;
  // Points into record.targets, which therefore must stay unmoved until the choice is made; the
  // target texts are copied for that reason. If two targets share the header's locale, the first
  // one counts.
  const unit::TargetRecord* matching = nullptr;
  for (const unit::TargetRecord& target : record.targets) {
    if (target.tags || target.plural || !target.meta.empty() || !target.comments.empty() ||
        !target.extensions.empty()) {
      return std::nullopt;
    }
    if (xliff && !matching && header.target_locale && target.locale == *header.target_locale) {
      matching = &target;
    }
    if (target.text) out.targets.emplace_back(target.locale, *target.text);
  }
  const unit::TargetRecord* single =
      xliff && record.targets.size() == 1 ? &record.targets.front() : nullptr;

  std::optional<unit::NativeStatus> status = record.status;
  out.target = record.target;
  // With header locale "de" and a lone "fr" target, the "fr" text is used if the record has no
  // target of its own; otherwise the record's own target stays.
  const unit::TargetRecord* chosen = matching ? matching : (!record.target ? single : nullptr);
  if (chosen) {
    out.target = chosen->text;
    if (chosen->status) status = chosen->status;
  }
  out.target_chosen = xliff;
  out.status = status ? std::string(unit::status_name(*status)) : std::string("unknown");

  out.properties.reserve(record.extensions.size() + 1);
  // Moves keys and values out, so the extensions must not be read after this loop. The "property."
  // test above had to come earlier.
  for (auto& [key, value] : record.extensions)
    out.properties.insert_or_assign(std::move(key), std::move(value));
  // Copies the id before the next line moves it away, and leaves a "unit_id" that came from the
  // extensions untouched.
  out.properties.try_emplace("unit_id", unit_id);
  out.unit_id = std::move(unit_id);
  out.source = std::move(record.source);
  return out;
}

bool header_is_xml10_text(const unit::ReaderHeader& header) {
  if (header.source_locale && !is_xml10_text(*header.source_locale)) return false;
  if (header.target_locale && !is_xml10_text(*header.target_locale)) return false;
  if (!is_xml10_text(header.version) || !is_xml10_text(header.export_origin) ||
      !is_xml10_text(header.export_timestamp)) {
    return false;
  }
  for (const std::string& locale : header.target_locales) {
    if (!is_xml10_text(locale)) return false;
  }
  for (const auto& [key, value] : header.extensions) {
    if (!is_xml10_text(key) || !is_xml10_text(value)) return false;
  }
  return true;
}

bool unit_is_xml10_text(const xml_output::XmlUnit& unit) {
  if (!is_xml10_text(unit.unit_id) || !is_xml10_text(unit.source) || !is_xml10_text(unit.status)) {
    return false;
  }
  if (unit.target && !is_xml10_text(*unit.target)) return false;
  for (const auto& [locale, text] : unit.targets) {
    if (!is_xml10_text(locale) || !is_xml10_text(text)) return false;
  }
  for (const auto& [key, value] : unit.properties) {
    if (!is_xml10_text(key) || !is_xml10_text(value)) return false;
  }
  return true;
}

// A header without the extension gives false, and the comparison is case-sensitive.
bool is_office_input_format(const unit::ReaderHeader& header) {
  auto it = header.extensions.find("input_format");
  return it != header.extensions.end() && (it->second == "docx" || it->second == "pptx");
}

}  // namespace pavix::export_unit
