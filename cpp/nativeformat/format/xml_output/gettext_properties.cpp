/*
 * Text helpers for gettext properties: one folds a property type into its lookup key, the other
 * rejoins split flags with a comma and a space.
 */
#include "xml_output/gettext_properties.hpp"

#include "po_output/po_text.hpp"

namespace pavix::xml_output {

std::string normalized_property_key(std::string_view type) {
  std::string key = "property.";
  for (char c : type) {
    // Only ASCII letters fold: "X-PO-Flags" gives "property.x_po_flags".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    key.push_back(c == '-' || c == ' ' ? '_' : c);
  }
  return key;
}

std::string flags_without_fuzzy(std::string_view flags) {
  std::string joined;
  for (const std::string& flag : po_output::split_po_flags(flags)) {
    if (!joined.empty()) joined.append(", ");
    joined.append(flag);
  }
  return joined;
}

}  // namespace pavix::xml_output
