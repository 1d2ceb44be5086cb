// Which parts of a DOCX or PPTX package hold translatable text, in the order the reader
// reads them and the rewriter rewrites them, and the names derived from a part: its
// presentation area, slide number and unit-id container.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "office/office_package.hpp"

namespace pavix::office {

std::vector<std::string> docx_parts(const OfficePackage& package, const OfficeOptions& options);
std::vector<std::string> pptx_parts(const OfficePackage& package, const OfficeOptions& options);

// The part the relationship target designates, seen from `source_part`.
std::string resolve_relationship_target(std::string_view source_part, std::string_view target);
std::string relationship_part(std::string_view source_part);

std::string_view file_stem(std::string_view part);
// The digits of the part's file stem, in order.
std::string slide_number(std::string_view part);
// "slides", "speaker_notes", ... or "" for a part outside every area.
std::string_view pptx_area(std::string_view part);
bool pptx_area_enabled(std::string_view part, const OfficeOptions& options);
bool is_pptx_comment_part(std::string_view part);
bool is_pptx_metadata_part(std::string_view part);
bool is_hidden_slide(const xmlNode* root, std::string_view part);

std::string docx_container(std::string_view part);
std::string pptx_container(std::string_view part);

}  // namespace pavix::office
