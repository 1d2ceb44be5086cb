#include "regen/xml_tmx_records.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/quoted_form.hpp"
#include "pavix/text/same_locale.hpp"

namespace pavix::regen::xml {

namespace {

const TmxText kNoText{};

// The variant's xml:lang when not empty, else its plain lang when not empty, else "".
std::string variant_language(const Node& variant) {
  if (const std::string* lang = variant.xml_attribute("lang"); lang != nullptr && !lang->empty())
    return *lang;
  if (const std::string* lang = variant.attribute("lang"); lang != nullptr && !lang->empty())
    return *lang;
  return {};
}

const std::optional<std::string>* first_given(
    std::initializer_list<const std::optional<std::string>*> candidates) {
  for (const auto* candidate : candidates)
    if (candidate->has_value() && !(*candidate)->empty()) return candidate;
  return *(candidates.end() - 1);
}

// The text a unit has for `locale`: its target of that locale, else its legacy target.
// Without a locale, the legacy target, else any target with a text.
const TmxText* text_for(const TmxUnit& unit, const std::optional<std::string>& locale) {
  for (const auto& [target_locale, target_text] : unit.targets) {
    if (locale.has_value() ? same_locale(target_locale, locale) : target_text.text.has_value())
      return &target_text;
  }
  return &unit.target;
}

}  // namespace

bool same_locale(const std::optional<std::string>& left, const std::optional<std::string>& right) {
  return left.has_value() && right.has_value() && text::same_locale(*left, *right);
}

std::string TmxRecords::record_label() const {
  return original_ + ": the translation of unit " + text::quoted_form(last_key_);
}

bool TmxRecords::rewrite(Node& unit, const NamespaceScope& scope) {
  (void)scope;
  const std::string* tuid = unit.attribute("tuid");
  std::string key =
      tuid != nullptr && !tuid->empty() ? *tuid : "auto_" + std::to_string(generated_++);
  key = ids_.unique(std::move(key));
  last_key_ = key;
  bool changed = false;
  bool placed = false;  // a segment took a translation, changed or the same
  // The locales whose variants took a translation: with no locale for the run, each variant
  // takes its own, and a target none took is checked for below.
  std::vector<std::optional<std::string>> filled;
  for (auto& child : unit.children) {
    Node& variant = *child;
    if (variant.kind != NodeKind::element || variant.name.local != "tuv") continue;
    const std::optional<std::string> language = variant_language(variant);
    if (same_locale(language, source_locale_)) continue;
    if (wanted_.has_value() && !same_locale(language, wanted_)) continue;
    const std::optional<std::string> locale =
        *first_given({&wanted_, &language, &document_target_locale_});
    if (looked_up_key_ != key) {
      looked_up_ = lookup_(key);
      looked_up_key_ = key;
    }
    if (!looked_up_.has_value()) {
      ++missed_;
      continue;
    }
    // The legacy target speaks for the document's target locale, or for any when it has none.
    const bool legacy_applies =
        !document_target_locale_.has_value() || same_locale(locale, document_target_locale_);
    const TmxText* text = legacy_applies ? &looked_up_->target : &kNoText;
    for (const auto& [target_locale, target_text] : looked_up_->targets) {
      if (same_locale(target_locale, locale)) {
        text = &target_text;
        break;
      }
    }
    if (!text->text.has_value()) continue;
    check_translation_characters("TMX", key, *text->text, text->parts);
    if (Node* segment = variant.find_child("seg")) {
      NamespaceScope inner = scope;
      inner.push(unit.namespaces);
      inner.push(variant.namespaces);
      changed = replace_payload(*segment, *text->text, text->parts, inner) || changed;
      placed = true;
      ++applied_;
      filled.push_back(locale);
    }
  }
  // A unit with no variant to fill is still one the original has: asking for it tells the
  // lookup so (and keeps a streaming document in step), without counting it either way.
  if (looked_up_key_ != key) {
    looked_up_ = lookup_(key);
    looked_up_key_ = key;
  }
  // A translation for the run's locale that no segment took (no variant of that locale, or
  // one without a seg) would be lost: variants are never added, so the run fails.
  if (!placed && looked_up_.has_value() && text_for(*looked_up_, wanted_)->text.has_value()) {
    throw_error(ErrorCode::tmx_regen_no_place, text::quoted_form(original_),
                text::quoted_form(key));
  }
  // Without a run locale a unit's other targets go to variants of their own locales: one
  // with a text that no variant took would be lost beside those that were filled.
  if (!wanted_.has_value() && looked_up_.has_value()) {
    for (const auto& [target_locale, target_text] : looked_up_->targets) {
      if (!target_text.text.has_value() || same_locale(target_locale, source_locale_)) continue;
      bool taken = false;
      for (const auto& each : filled) taken = taken || same_locale(each, target_locale);
      if (!taken) {
        throw_error(ErrorCode::tmx_regen_no_place_for_locale, text::quoted_form(original_),
                    text::quoted_form(target_locale), text::quoted_form(key));
      }
    }
  }
  return changed;
}

}  // namespace pavix::regen::xml
