#include "types/legacy_conversion.hpp"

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
  if (original_text) native.payload = std::string(*original_text);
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
