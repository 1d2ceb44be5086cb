// The input formats detection chooses between, with the text values the Python enumeration
// `PavixInputFormat` gives them.
#pragma once

#include <string_view>

namespace pavix::format_detection {

enum class InputFormat {
  kPavix,
  kTmx,
  kXliff,
  kPavixJson,
  kCsv,
  kXlsx,
  kDocx,
  kPptx,
  kHtml,
  kPo,
  kJsonI18n,
  kIdml,
};

// The member's value ("pavix", "tmx", ..., "idml").
std::string_view format_value(InputFormat format);

}  // namespace pavix::format_detection
