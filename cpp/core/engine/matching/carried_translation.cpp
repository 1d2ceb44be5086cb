#include "matching/carried_translation.hpp"

#include <algorithm>
#include <vector>

#include "matching/projected_token.hpp"
#include "matching/query_fit.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/gettext_format.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/reform.hpp"
#include "placeholder/unit_operations.hpp"
#include "po_output/entry_format_check.hpp"
#include "po_output/po_text.hpp"

namespace pavix::matching {
namespace {

bool holds_projection(const unit::TagsRecord& codes) {
  return placeholder::has_placeholder_metadata(codes.source_tag_map) ||
         placeholder::has_placeholder_metadata(codes.target_tag_map);
}

// Detection with the syntaxes the source's projection found, in the catalogue's order, so the
// resolved texts are read as their reader read them: a named "%(count)d" that only a
// python-format entry makes a placeholder is renamed for the query as well. The engine's
// defaults when the codes name none. A name the engine does not know throws UnknownSyntax.
placeholder::PlaceholderOptions projection_options(const unit::TagMap& source_codes) {
  std::vector<placeholder::PlaceholderSyntax> found;
  for (const auto& [key, code] : source_codes) {
    for (const auto& [name, value] : code.attributes) {
      if (name == placeholder::kAttrSyntax)
        found.push_back(placeholder::normalize_syntax_name(value));
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  placeholder::PlaceholderOptions options;
  options.auto_detect = found.empty();
  options.syntaxes = std::move(found);
  return options;
}

bool is_default(const placeholder::PlaceholderOptions& options) {
  return options.auto_detect && options.syntaxes.empty() && options.disabled_syntaxes.empty();
}

// Whether `translation` fits `query` read with `options` (the candidate's), with the engine's
// defaults and with `query_syntaxes`.
bool fits_every_reading(std::string_view translation, std::string_view query,
                        const placeholder::PlaceholderOptions& options,
                        QuerySyntaxes query_syntaxes) {
  static const placeholder::PlaceholderOptions defaults{};
  if (!fits_query(translation, query, options)) return false;
  if (!is_default(options) && !fits_query(translation, query, defaults)) return false;
  if (query_syntaxes.empty()) return true;
  placeholder::PlaceholderOptions named;
  named.auto_detect = false;
  named.syntaxes.assign(query_syntaxes.begin(), query_syntaxes.end());
  return named.syntaxes == options.syntaxes || fits_query(translation, query, named);
}

// In token form a "$" right before a token is text of its own: the token stands for the
// placeholder projection found after it ("'$%s'" is read as "'${PAVIX_P1}'"), which a
// template expression's "${" would otherwise take in. Such a "$" is read as this byte, which
// no text of the three holds, and written back after.
constexpr char kLoneDollar = '\x01';
constexpr std::string_view kTokenOpening = "${PAVIX_P";

bool glues_a_token(std::string_view text) {
  return text.find(kTokenOpening) != std::string_view::npos;
}

std::string unglued(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find(kTokenOpening); at != std::string::npos;
       at = out.find(kTokenOpening, at + 1)) {
    out[at] = kLoneDollar;
  }
  return out;
}

CarriedTranslation translation_as_stored(std::string_view source, std::string_view target,
                                         std::string_view query,
                                         const placeholder::PlaceholderOptions& options,
                                         QuerySyntaxes query_syntaxes) {
  const bool glued = glues_a_token(source) || glues_a_token(target) || glues_a_token(query);
  const auto holds_marker = [](std::string_view text) {
    return text.find(kLoneDollar) != std::string_view::npos;
  };
  if (!glued || holds_marker(source) || holds_marker(target) || holds_marker(query))
    return reformed_translation(source, target, query, options, query_syntaxes);
  CarriedTranslation carried = reformed_translation(unglued(source), unglued(target),
                                                    unglued(query), options, query_syntaxes);
  if (carried.text) std::ranges::replace(*carried.text, kLoneDollar, '$');
  return carried;
}

// Whether `translation` of the catalogue message `msgid` carrying `flags` is what msgfmt -c
// compiles for it: the checks of the formats we read as msgfmt does (po_output), and for each
// other format its flags name, the arguments its syntax reads.
bool msgfmt_takes_own(std::string_view msgid, std::string_view translation,
                      std::string_view flags) {
  if (translation.empty() && !msgid.empty()) return false;
  po_output::PoEntry entry;
  entry.msgid = std::string(msgid);
  entry.msgstr = std::string(translation);
  // Judged as the translation it would be once compiled.
  entry.flags = po_output::split_po_flags(flags, po_output::FuzzyFlag::dropped);
  if (!po_output::msgfmt_takes(entry)) return false;
  for (std::string_view flag : entry.flags) {
    if (flag.starts_with("possible-")) flag.remove_prefix(9);
    if (!flag.ends_with("-format") || flag.starts_with("no-")) continue;
    const std::optional<placeholder::PlaceholderSyntax> syntax =
        placeholder::gettext_flag_syntax(flag);
    if (!syntax || placeholder::gettext_reads(*syntax)) continue;
    placeholder::PlaceholderOptions read;
    read.auto_detect = false;
    read.syntaxes = {*syntax};
    if (!fits_query(translation, msgid, read)) return false;
  }
  return true;
}

// A catalogue's message asked with its own source: `handed` is its translation as the query's
// form has it, `msgid` and `translation` its texts with placeholders written out. One msgfmt
// -c refuses is left as the reform made it.
void hand_own_translation(CarriedTranslation& carried, std::string handed, std::string_view msgid,
                          std::string_view translation, std::string_view flags) {
  if (!msgfmt_takes_own(msgid, translation, flags)) {
    carried.applicable = false;
    return;
  }
  carried.text = std::move(handed);
  carried.changed = false;
  carried.applicable = true;
}

// A catalogue's message asked with its own source as stored (a query in token form, or a
// message whose codes project nothing): its translation as stored, judged with its
// placeholders written out where its codes resolve them. Codes that do not resolve leave it
// as the reform made it.
void own_translation(CarriedTranslation& carried, std::string_view source, std::string_view target,
                     const unit::TagsRecord* codes, std::string_view flags) {
  if (!codes || !holds_projection(*codes)) {
    hand_own_translation(carried, std::string(target), source, target, flags);
    return;
  }
  unit::UnitRecord written;
  written.source = std::string(source);
  written.target = std::string(target);
  written.tags = *codes;
  try {
    written = placeholder::resolve_data_record(std::move(written));
  } catch (const placeholder::PlaceholderError&) {
    return;
  }
  hand_own_translation(carried, std::string(target), written.source, *written.target, flags);
}

}  // namespace

CarriedTranslation reformed_translation(std::string_view source, std::string_view target,
                                        std::string_view query,
                                        const placeholder::PlaceholderOptions& options,
                                        QuerySyntaxes query_syntaxes) {
  CarriedTranslation carried;
  try {
    std::optional<placeholder::ReformedText> reformed =
        placeholder::try_reform_candidate_target(source, target, query, options);
    if (!reformed) return carried;
    carried.applicable = fits_every_reading(reformed->text, query, options, query_syntaxes);
    carried.text = std::move(reformed->text);
    carried.changed = reformed->changed;
  } catch (const placeholder::PlaceholderError&) {
    carried = {};
  }
  return carried;
}

CarriedTranslation carried_translation(std::string_view source,
                                       std::optional<std::string_view> target,
                                       const unit::TagsRecord* codes, std::string_view query,
                                       QuerySyntaxes query_syntaxes, EntryFlags flags) {
  static const placeholder::PlaceholderOptions defaults{};
  if (holds_projected_token(query)) query_syntaxes = {};
  if (!codes || holds_projected_token(query) || !holds_projection(*codes)) {
    CarriedTranslation carried;
    if (target) carried = translation_as_stored(source, *target, query, defaults, query_syntaxes);
    carried.own_source = source == query;
    if (carried.own_source && target && flags)
      own_translation(carried, source, *target, codes, *flags);
    return carried;
  }
  unit::UnitRecord candidate;
  candidate.source = std::string(source);
  if (target) candidate.target = std::string(*target);
  candidate.tags = *codes;
  placeholder::PlaceholderOptions options;
  try {
    options = projection_options(codes->source_tag_map);
    candidate = placeholder::resolve_data_record(std::move(candidate));
  } catch (const placeholder::PlaceholderError&) {
    CarriedTranslation refused;
    refused.own_source = source == query;
    return refused;
  }
  CarriedTranslation carried;
  if (candidate.target) {
    carried =
        reformed_translation(candidate.source, *candidate.target, query, options, query_syntaxes);
  }
  carried.own_source = candidate.source == query;
  if (carried.own_source && candidate.target && flags)
    hand_own_translation(carried, *candidate.target, candidate.source, *candidate.target, *flags);
  return carried;
}

}  // namespace pavix::matching
