#include "placeholder/nothing_to_project.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

#include "placeholder/projection_format.hpp"
#include "placeholder/start_bytes.hpp"
#include "placeholder/trial_plans.hpp"

namespace pavix::placeholder {
namespace {

using unit::SegmentParts;
using unit::TagMap;

// Answers, per start byte, whether the enabled syntaxes try anything there. The trial plans
// are worked out only once a text holds a start byte at all.
class LeadBytes {
 public:
  explicit LeadBytes(const PlaceholderOptions& options) : options_(options) {}

  bool begins_placeholder(char byte) {
    const TrialPlans& plans = this->plans();
    switch (byte) {
      case '{':
        return plans.single_brace.count > 0 || plans.double_brace.count > 0;
      case '$':
        return plans.dollar.count > 0;
      case '%':
        return plans.percent.count > 0;
      case '\\':
        return plans.backslash_paren.count > 0;
      case '~':
        return plans.tilde.count > 0;
      default:
        return true;  // a start byte this check does not know: let the scan decide
    }
  }

 private:
  const TrialPlans& plans() {
    const PlaceholderOptions& o = options_;
    if (o.auto_detect && o.syntaxes.empty() && o.disabled_syntaxes.empty())
      return TrialPlans::automatic();
    if (!own_) own_.emplace(o);
    return *own_;
  }

  const PlaceholderOptions& options_;
  std::optional<TrialPlans> own_;
};

bool holds_lead_byte(std::string_view text, LeadBytes& lead) {
  for (std::size_t p = next_start_byte(text, 0); p < text.size();
       p = next_start_byte(text, p + 1)) {
    if (lead.begins_placeholder(text[p])) return true;
  }
  return false;
}

// Whether the projection writes `parts` back as they are: it drops empty text parts and
// merges neighbouring ones.
bool parts_as_written(const SegmentParts& parts) {
  bool previous_is_text = false;
  for (const auto& part : parts) {
    if (!part.code && (part.value.empty() || previous_is_text)) return false;
    previous_is_text = !part.code;
  }
  return true;
}

bool text_is_quiet(std::string_view text, const SegmentParts& parts, const TagMap& tag_map,
                   const ProjectionSettings& settings, LeadBytes& lead) {
  if (text.size() > settings.options.max_input_bytes) return false;
  if (has_placeholder_metadata(tag_map)) return false;
  if (!parts_as_written(parts)) return false;
  if (settings.inline_placeholders) {
    for (const auto& part : parts)
      if (part.code) return false;
  }
  return !settings.runtime_placeholders || !holds_lead_byte(text, lead);
}

}  // namespace

bool has_nothing_to_project(const unit::UnitRecord& unit, const ProjectionSettings& settings) {
  static const SegmentParts kNoParts;
  static const TagMap kNoTags;
  LeadBytes lead(settings.options);
  const auto* tags = unit.tags ? &*unit.tags : nullptr;
  if (!text_is_quiet(unit.source, tags ? tags->source_parts : kNoParts,
                     tags ? tags->source_tag_map : kNoTags, settings, lead))
    return false;
  if (!settings.project_targets) return true;
  if (unit.target && !text_is_quiet(*unit.target, tags ? tags->target_parts : kNoParts,
                                    tags ? tags->target_tag_map : kNoTags, settings, lead))
    return false;
  for (const auto& target : unit.targets) {
    const auto* target_tags = target.tags ? &*target.tags : nullptr;
    if (!target.text) {
      // Codes without a text are an error the projection reports.
      if (target_tags && !target_tags->empty()) return false;
      continue;
    }
    if (!text_is_quiet(*target.text, target_tags ? target_tags->parts : kNoParts,
                       target_tags ? target_tags->tag_map : kNoTags, settings, lead))
      return false;
  }
  return true;
}

}  // namespace pavix::placeholder
