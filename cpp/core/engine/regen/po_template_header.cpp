#include "regen/po_template_header.hpp"

#include <algorithm>
#include <utility>

#include "pavix/po/literal.hpp"
#include "pavix/text/same_locale.hpp"
#include "po/entry_reader.hpp"
#include "po/header.hpp"
#include "po/plural_rule.hpp"
#include "po/unicode_text.hpp"
#include "regen/po_rewrite.hpp"

namespace pavix::regen {

namespace {

constexpr std::string_view kCharsetPlaceholder = "charset=CHARSET";

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// Where xgettext's "charset=CHARSET" stands in a Content-Type value, as gettext reads the
// charset: up to white space, a ";" or the value's end.
std::optional<std::size_t> charset_placeholder_at(std::string_view value) {
  for (std::size_t at = value.find(kCharsetPlaceholder); at != std::string_view::npos;
       at = value.find(kCharsetPlaceholder, at + 1)) {
    const std::size_t end = at + kCharsetPlaceholder.size();
    if (end == value.size() || value[end] == ' ' || value[end] == '\t' || value[end] == ';')
      return at;
  }
  return std::nullopt;
}

const std::string* first_field(const std::vector<po::TextPair>& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (same_name(key, name)) return &value;
  return nullptr;
}

const std::string* language_field(const std::vector<po::TextPair>& fields) {
  for (const auto& [key, value] : fields)
    if (key == "Language") return &value;
  return nullptr;
}

// One string line of the header's msgstr: what stands around its string and the span of the
// header's text it gives.
struct StringLine {
  std::size_t raw = 0;  // its index among the raw lines
  std::string_view before;
  std::string_view after;  // after the closing quote, its line end included
  std::size_t start = 0;
  std::size_t stop = 0;
};

struct Replacement {
  std::size_t start = 0;  // a text line of the header, its line feed left out
  std::size_t stop = 0;
  std::string text;
};

// The text line `line` of the header (no line feed) as the fill writes it; none to keep it.
std::optional<std::string> filled_line(std::string_view line, const PoTemplateFill& fill,
                                       bool& language_seen, bool& rule_seen, bool& type_seen) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view key = po::trim(line.substr(0, colon));
  const std::string name(line.substr(0, colon + 1));
  if (key == "Language" && !std::exchange(language_seen, true)) {
    if (fill.language_set) return name + " " + fill.language;
  } else if (same_name(key, "Plural-Forms") && !std::exchange(rule_seen, true)) {
    if (fill.plural_forms) return name + " " + *fill.plural_forms;
  } else if (same_name(key, "Content-Type") && !std::exchange(type_seen, true)) {
    const std::optional<std::size_t> at = charset_placeholder_at(line.substr(colon + 1));
    if (fill.charset_set && at) {
      std::string text(line);
      text.replace(colon + 1 + *at, kCharsetPlaceholder.size(), "charset=UTF-8");
      return text;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PoTemplateFill> template_fill(const std::vector<po::TextPair>& fields,
                                            const PoTargetLocale& target) {
  const std::string* rule = po::plural_forms_field(fields);
  if (rule && !po::is_placeholder_plural_forms(*rule)) return std::nullopt;
  // A header naming another locale may not take this one's rule: "pt_PT" counts as "pt" does
  // not.
  const std::string* language = language_field(fields);
  if (language && !language->empty() && !text::same_locale(*language, target.locale))
    return std::nullopt;
  PoTemplateFill fill;
  fill.language = target.locale;
  fill.language_added = language == nullptr;
  fill.language_set = language != nullptr && language->empty();
  if (rule) fill.plural_forms = target.plural_forms;
  const std::string* type = first_field(fields, "Content-Type");
  fill.charset_set = type && charset_placeholder_at(*type);
  // A header with none of the placeholders may be a catalogue's that never named its
  // language: it stays as it is.
  if (!fill.language_set && !fill.plural_forms && !fill.charset_set) return std::nullopt;
  return fill;
}

std::vector<po::TextPair> filled_fields(std::vector<po::TextPair> fields,
                                        const PoTemplateFill& fill) {
  bool language_seen = false, rule_seen = false, type_seen = false;
  for (auto& [key, value] : fields) {
    const std::string line = key + ": " + value;
    if (std::optional<std::string> filled =
            filled_line(line, fill, language_seen, rule_seen, type_seen)) {
      value = po::split_header_fields(*filled).front().second;
    }
  }
  if (fill.language_added) fields.emplace_back("Language", fill.language);
  return fields;
}

std::string filled_header_lines(const std::vector<std::string>& raw_lines,
                                const PoTemplateFill& fill, std::string_view path,
                                std::uint64_t first_line) {
  // The header's text, and the span of it each string line gives.
  std::string text;
  std::vector<StringLine> strings;
  for (std::size_t at = 0; at < raw_lines.size(); ++at) {
    const std::string_view raw = raw_lines[at];
    std::string_view content = raw;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
      content.remove_suffix(1);
    std::optional<std::string_view> literal;
    if (at == 0) {
      literal = po::strip_po_keyword(content, "msgstr");
    } else if (!content.starts_with('#')) {
      literal = po::trim_start(content);
    }
    if (!literal || literal->empty() || literal->front() != '"') continue;
    *literal = po::trim_end(*literal);
    StringLine line;
    line.raw = at;
    line.before = raw.substr(0, literal->data() - raw.data());
    line.after = raw.substr(line.before.size() + literal->size());
    line.start = text.size();
    text += po::decode_po_string_literal(*literal, path, first_line + at);
    line.stop = text.size();
    strings.push_back(line);
  }
  std::vector<Replacement> replacements;
  bool language_seen = false, rule_seen = false, type_seen = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t stop = feed == std::string::npos ? text.size() : feed;
    if (std::optional<std::string> filled =
            filled_line(std::string_view(text).substr(start, stop - start), fill, language_seen,
                        rule_seen, type_seen))
      replacements.push_back({start, stop, std::move(*filled)});
    start = stop + 1;
  }
  // Each replaced text line takes the string lines it stands on; lines shared by two become
  // one run. A run is written as one string line in the place of its first.
  struct Run {
    std::size_t first, last;  // indexes into `strings`
  };
  std::vector<Run> runs;
  for (const Replacement& replacement : replacements) {
    std::size_t first = strings.size(), last = 0;
    for (std::size_t at = 0; at < strings.size(); ++at) {
      if (strings[at].start < replacement.stop && replacement.start < strings[at].stop) {
        first = std::min(first, at);
        last = std::max(last, at);
      }
    }
    if (first == strings.size()) continue;
    if (!runs.empty() && first <= runs.back().last) {
      runs.back().last = std::max(runs.back().last, last);
    } else {
      runs.push_back({first, last});
    }
  }
  std::string out;
  std::size_t next_run = 0;
  std::size_t string_at = 0;
  for (std::size_t at = 0; at < raw_lines.size(); ++at) {
    const bool is_string = string_at < strings.size() && strings[string_at].raw == at;
    if (!is_string) {
      out += raw_lines[at];
      continue;
    }
    const std::size_t index = string_at++;
    if (next_run < runs.size() && index > runs[next_run].last) ++next_run;
    if (next_run >= runs.size() || index < runs[next_run].first) {
      out += raw_lines[at];
      continue;
    }
    if (index != runs[next_run].first) continue;  // written with its run's first line
    const StringLine& first = strings[runs[next_run].first];
    const StringLine& last = strings[runs[next_run].last];
    std::string written = text.substr(first.start, last.stop - first.start);
    // Back to front, so the earlier offsets still hold.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
      if (it->start >= first.start && it->stop <= last.stop)
        written.replace(it->start - first.start, it->stop - it->start, it->text);
    }
    out += first.before;
    out += po_quoted(written);
    out += last.after;
  }
  return out;
}

}  // namespace pavix::regen
