#include "types/legacy_conversion.hpp"

#include "inline_codes/code_elements.hpp"

namespace pavix::types {

CodeKind kind_of(std::string_view tie_type) {
  if (tie_type.ends_with(".open")) return CodeKind::Open;
  if (tie_type.ends_with(".close")) return CodeKind::Close;
  return CodeKind::Standalone;
}

Semantic semantic_of(std::string_view tie_type) {
  if (tie_type.starts_with("b.") || tie_type.starts_with("strong.")) return Semantic::Strong;
  if (tie_type.starts_with("i.") || tie_type.starts_with("em.")) return Semantic::Emphasis;
  if (tie_type.starts_with("a.")) return Semantic::Link;
  if (tie_type == "br.standalone") return Semantic::LineBreak;
  if (tie_type == "img.standalone") return Semantic::Image;
  if (tie_type.starts_with("var.")) return Semantic::Variable;
  return Semantic::Generic;
}

std::string_view default_name(std::string_view tie_type) {
  const size_t dot = tie_type.find('.');
  return dot == std::string_view::npos ? std::string_view("ph") : tie_type.substr(0, dot);
}

std::optional<std::string_view> alignment_id(const std::vector<AttributeView>& attributes) {
  std::optional<std::string_view> i_value;
  for (const auto& [name, value] : attributes) {
    if (name == "xid" && !value.empty()) return value;
    if (name == "i") i_value = value;
  }
  return i_value;
}

namespace {

// Whether a code's `original_text` is the code itself. A container (`g`, `mrk`, `pc`, `hi`,
// `sub`, a foreign element) keeps its leading text there too, but that text is translatable
// content already in the parts: as a payload it would be written once more at each of the
// container's codes. XLIFF 2 names its codes by their elements only; under TMX 1.4 and
// XLIFF 1.2 any other named code (an HTML b, br or img, a custom code) carries its markup.
bool carries_native_code(TagSyntax syntax, std::string_view name) {
  const std::size_t colon = name.rfind(':');
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  switch (syntax) {
    case TagSyntax::Xliff12:
    case TagSyntax::Tmx14:
      return colon == std::string_view::npos && !inline_codes::is_container_element(local);
    case TagSyntax::Xliff20:
    case TagSyntax::Xliff21:
      return inline_codes::is_code_element(local);
    default:
      return true;
  }
}

}  // namespace

NativeCode native_code(TagSyntax syntax, std::string_view tie_type,
                       const std::optional<std::string_view>& original_name,
                       const std::vector<AttributeView>& attributes,
                       const std::optional<std::string_view>& original_text) {
  NativeCode native;
  native.syntax = syntax;
  native.name = original_name && !original_name->empty() ? *original_name : default_name(tie_type);
  native.attributes.reserve(attributes.size());
  for (const auto& [name, value] : attributes) {
    if (name == "equiv-text") native.equivalent_text = std::string(value);
    if (name.starts_with(kProjectionAttributePrefix)) continue;
    native.attributes.push_back({std::nullopt, std::string(name), std::string(value)});
  }
  // A placeholder the projection made is its format directive: its text is the code itself.
  const bool projected_placeholder = tie_type.starts_with("placeholder");
  if (original_text && (projected_placeholder || carries_native_code(syntax, native.name))) {
    native.payload = std::string(*original_text);
  }
  return native;
}

bool pieces_match_text(std::string_view text, const std::vector<std::string_view>& pieces) {
  size_t at = 0;
  for (std::string_view piece : pieces) {
    if (text.size() - at < piece.size() || text.compare(at, piece.size(), piece) != 0) return false;
    at += piece.size();
  }
  return at == text.size();
}

}  // namespace pavix::types
