#include "placeholder/nothing_to_project.hpp"

#include <atomic>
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

std::atomic<std::uint64_t> answered_by_marks{0};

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

bool holds_lead_byte(std::string_view text, std::size_t from, LeadBytes& lead) {
  for (std::size_t p = next_start_byte(text, from); p < text.size();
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

// `first_opener`: where the text's reader saw its first start byte (its size for none), or
// none when the text must be looked through from its start.
bool text_is_quiet(std::string_view text, const SegmentParts& parts, const TagMap& tag_map,
                   const ProjectionSettings& settings, LeadBytes& lead,
                   std::optional<std::size_t> first_opener) {
  if (text.size() > settings.options.max_input_bytes) return false;
  if (has_placeholder_metadata(tag_map)) return false;
  if (!parts_as_written(parts)) return false;
  if (settings.inline_placeholders) {
    for (const auto& part : parts)
      if (part.code) return false;
  }
  return !settings.runtime_placeholders || !holds_lead_byte(text, first_opener.value_or(0), lead);
}

}  // namespace

bool has_nothing_to_project(const unit::UnitRecord& unit, const ProjectionSettings& settings,
                            Marks marks) {
  static const SegmentParts kNoParts;
  static const TagMap kNoTags;
  LeadBytes lead(settings.options);
  const auto first = [&](std::string_view text, const unit::OpenerMark& mark) {
    if (marks != Marks::trusted) return std::optional<std::size_t>();
    const std::optional<std::size_t> at = mark.first_in(text);
    if (at) answered_by_marks.fetch_add(1, std::memory_order_relaxed);
    return at;
  };
  const auto* tags = unit.tags ? &*unit.tags : nullptr;
  if (!text_is_quiet(unit.source, tags ? tags->source_parts : kNoParts,
                     tags ? tags->source_tag_map : kNoTags, settings, lead,
                     first(unit.source, unit.source_openers)))
    return false;
  if (!settings.project_targets) return true;
  if (unit.target && !text_is_quiet(*unit.target, tags ? tags->target_parts : kNoParts,
                                    tags ? tags->target_tag_map : kNoTags, settings, lead,
                                    first(*unit.target, unit.target_openers)))
    return false;
  for (const auto& target : unit.targets) {
    const auto* target_tags = target.tags ? &*target.tags : nullptr;
    if (!target.text) {
      // Codes without a text are an error the projection reports.
      if (target_tags && !target_tags->empty()) return false;
      continue;
    }
    if (!text_is_quiet(*target.text, target_tags ? target_tags->parts : kNoParts,
                       target_tags ? target_tags->tag_map : kNoTags, settings, lead,
                       first(*target.text, target.text_openers)))
      return false;
  }
  return true;
}

std::uint64_t texts_answered_by_marks() {
  return answered_by_marks.load();
}

}  // namespace pavix::placeholder
