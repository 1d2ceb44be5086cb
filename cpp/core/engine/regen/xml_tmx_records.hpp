// TMX regeneration on the record rewriter: the segment of each target variant of each `tu`
// gets the document's translation, its inline codes (bpt, ept, it, ph, hi, ...) rebuilt from
// the translation's parts with their original content, or as plain text when it has none. Units are
// keyed as the TMX reader keys them (the tuid, "auto_<n>" for a unit without one or with an empty
// one, "#<n>" suffixes for repeated ids); only variants in the target locale (the caller's, else
// the document's) are filled, and the source variant never, locales compared however they are
// spelled. No variant or seg is ever added: a unit with a translation for that locale and nowhere
// to put it fails the run, naming the file and the unit. Without any target locale each variant
// takes the target of its own language, and a unit's target that no variant took fails the run too.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "regen/reader_unit_ids.hpp"
#include "regen/xml_record_rewriter.hpp"
#include "regen/xml_xliff_records.hpp"

namespace pavix::regen::xml {

// One text a variant may take: the text, and its inline parts (empty: plain text).
struct TmxText {
  std::optional<std::string> text;
  std::vector<InlinePart> parts;
};

// What a variant may take of a unit: its targets by locale and its legacy target.
struct TmxUnit {
  std::vector<std::pair<std::string, TmxText>> targets;
  TmxText target;
};

// The unit of a key, or none when the document lacks it.
using TmxLookup = std::function<std::optional<TmxUnit>(const std::string& key)>;

// Two locales are the same when both are given and are one locale spelled either way
// (pavix/text/same_locale.hpp).
bool same_locale(const std::optional<std::string>& left, const std::optional<std::string>& right);

class TmxRecords final : public RecordHandler {
 public:
  TmxRecords(std::optional<std::string> source_locale, std::optional<std::string> target_locale,
             std::optional<std::string> document_target_locale, TmxLookup lookup,
             std::string original = {})
      : source_locale_(std::move(source_locale)),
        wanted_(target_locale.has_value() && !target_locale->empty() ? std::move(target_locale)
                                                                     : document_target_locale),
        document_target_locale_(std::move(document_target_locale)),
        lookup_(std::move(lookup)),
        original_(std::move(original)) {}

  bool rewrite(Node& unit, const NamespaceScope& scope) override;
  std::string record_label() const override;

  std::size_t applied() const { return applied_; }
  std::size_t missed() const { return missed_; }

 private:
  std::optional<std::string> source_locale_;
  // The caller's locale, else the document's: the only one filled when there is one.
  std::optional<std::string> wanted_;
  std::optional<std::string> document_target_locale_;
  TmxLookup lookup_;
  std::string original_;  // names the file in errors
  std::string last_key_;
  ReaderUnitIds ids_;
  std::size_t generated_ = 0;
  std::size_t applied_ = 0;
  std::size_t missed_ = 0;
  // The unit of the record being rewritten, looked up once per key.
  std::optional<std::string> looked_up_key_;
  std::optional<TmxUnit> looked_up_;
};

}  // namespace pavix::regen::xml
