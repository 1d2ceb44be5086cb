// Putting translations into one parsed DOCX or PPTX part. Every unit is found by the id the
// reader gave it, through the same walks (xml_tree.hpp, unit_walks.hpp); the size check runs
// first and projects how far the part can grow before anything is changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "office/office_options.hpp"
#include "office/translation_spool.hpp"
#include "office/xml_tree.hpp"

namespace pavix::office {

enum class MissingTranslationPolicy { kPreserve, kWarn, kError };

struct RewriteOptions {
  OfficeOptions limits;
  // The source as the caller named it, for messages (empty: named by its part alone).
  std::string source_name;
  MissingTranslationPolicy missing = MissingTranslationPolicy::kPreserve;
  bool extra_is_error = false;
};

struct RewriteWarning {
  std::string code;
  std::string message;
  std::optional<std::string> unit_id;
  std::optional<std::string> part;
};

// Tests for cancellation; throws to stop the export.
using CancellationPoll = std::function<void()>;

// What the rewriters of one package share.
struct PartRewrite {
  const std::string& part;
  TranslationSpool& translations;
  const RewriteOptions& options;
  std::vector<RewriteWarning>& warnings;
  std::int64_t& units_consumed;
  const CancellationPoll& poll;
};

// Refuses the part before any change when its projected rewritten size passes
// max_unit_bytes; a part that receives no translation is not measured.
void preflight_docx_rewrite(xmlNode* root, PartRewrite& rewrite);
void preflight_pptx_rewrite(xmlNode* root, PartRewrite& rewrite);

void rewrite_docx_part(xmlNode* root, PartRewrite& rewrite);
void rewrite_pptx_part(xmlNode* root, PartRewrite& rewrite);

}  // namespace pavix::office
