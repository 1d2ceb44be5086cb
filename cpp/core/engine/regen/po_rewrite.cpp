#include "regen/po_rewrite.hpp"

#include <algorithm>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/io/temporary_file.hpp"
#include "pavix/text/utf8.hpp"
#include "po/header.hpp"
#include "po/unicode_text.hpp"
#include "po_output/entry_format_check.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/limits.hpp"
#include "po_output/obsolete_entries.hpp"
#include "po_output/plural_distribution.hpp"
#include "po_output/unique_messages.hpp"
#include "regen/descriptor_output.hpp"
#include "regen/limits.hpp"
#include "regen/po_template_header.hpp"

namespace pavix::regen {

namespace {

// The text between double quotes as JSON writes it without ASCII escapes, except for the
// control characters JSON writes as \u00XX: gettext has no \u escape (msgfmt refuses it and
// PO readers take it for the letters "u001b"), so those are three octal digits.
void append_po_quoted(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        line += "\\\"";
        break;
      case '\\':
        line += "\\\\";
        break;
      case '\b':
        line += "\\b";
        break;
      case '\f':
        line += "\\f";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\t':
        line += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          line += '\\';
          line += static_cast<char>('0' + ((c >> 6) & 7));
          line += static_cast<char>('0' + ((c >> 3) & 7));
          line += static_cast<char>('0' + (c & 7));
        } else {
          line += c;
        }
    }
  }
  line += '"';
}

bool ends_line(std::string_view raw) {
  return !raw.empty() && (raw.back() == '\n' || raw.back() == '\r');
}

std::string_view line_end_of(std::string_view raw) {
  if (raw.ends_with("\r\n")) return "\r\n";
  if (raw.ends_with("\n")) return "\n";
  if (raw.ends_with("\r")) return "\r";
  return {};
}

constexpr std::size_t kWrapColumns = 79;

std::size_t columns(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// The quoted strings of one piece (a run ending after "\n", or the rest), each at most
// kWrapColumns wide with its quotes where a space allows the break.
void wrap_piece(std::string_view piece, std::vector<std::string>& strings) {
  std::string quoted;
  append_po_quoted(quoted, piece);
  std::string_view rest = std::string_view(quoted).substr(1, quoted.size() - 2);
  while (columns(rest) + 2 > kWrapColumns) {
    // The last space that still fits, else the first one at all.
    std::size_t cut = std::string_view::npos;
    std::size_t width = 0;
    for (std::size_t at = 0; at < rest.size(); ++at) {
      width += (static_cast<unsigned char>(rest[at]) & 0xC0) != 0x80;
      if (rest[at] != ' ') continue;
      if (width + 2 <= kWrapColumns || cut == std::string_view::npos) cut = at + 1;
      if (width + 2 > kWrapColumns) break;
    }
    if (cut == std::string_view::npos || cut == rest.size()) break;
    strings.push_back('"' + std::string(rest.substr(0, cut)) + '"');
    rest.remove_prefix(cut);
  }
  strings.push_back('"' + std::string(rest) + '"');
}

// What msgfmt compiles of an entry: its identity, translations and flags (fuzzy, formats).
po_output::PoEntry as_msgfmt_reads(const PoReaderEntry& read) {
  po_output::PoEntry entry;
  entry.msgctxt = read.msgctxt;
  entry.msgid = read.msgid;
  entry.msgid_plural = read.msgid_plural;
  entry.previous = read.previous;
  entry.msgstr = read.msgstr;
  entry.plural_forms = read.plural_forms;
  entry.flags = read.flags;
  if (read.fuzzy && std::find(entry.flags.begin(), entry.flags.end(), "fuzzy") == entry.flags.end())
    entry.flags.emplace_back("fuzzy");
  return entry;
}

}  // namespace

std::string po_quoted(std::string_view text) {
  std::string quoted;
  append_po_quoted(quoted, text);
  return quoted;
}

std::string po_directive_line(std::string_view directive, std::string_view text) {
  std::string line(directive);
  line += ' ';
  append_po_quoted(line, text);
  line += '\n';
  return line;
}

std::string po_directive_lines(std::string_view directive, std::string_view text, bool wrapped,
                               std::string_view line_end) {
  std::string single(directive);
  single += ' ';
  append_po_quoted(single, text);
  const std::size_t newline = text.find('\n');
  const bool one_piece = newline == std::string_view::npos || newline + 1 == text.size();
  if (!wrapped || (one_piece && columns(single) <= kWrapColumns)) {
    single += line_end;
    return single;
  }
  std::vector<std::string> strings;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    wrap_piece(rest.substr(0, length), strings);
    rest.remove_prefix(length);
  }
  std::string lines(directive);
  lines += " \"\"";
  lines += line_end;
  for (const std::string& each : strings) {
    lines += each;
    lines += line_end;
  }
  return lines;
}

PoRegeneration::PoRegeneration(const std::string& original, std::size_t max_entry_characters,
                               std::optional<PoTargetLocale> target)
    : path_(original),
      max_entry_characters_(max_entry_characters),
      target_(std::move(target)),
      // The readers let through every line and entry the count of characters accepts.
      lines_(io::open_file_source(original), original,
             kMaxUtf8CharacterBytes * max_entry_characters),
      entries_(original,
               po::PoReadLimits{.line_content = kMaxUtf8CharacterBytes * max_entry_characters,
                                .entry_raw_input = kMaxUtf8CharacterBytes * max_entry_characters},
               target_ ? std::optional<std::string>(target_->locale) : std::nullopt,
               target_ ? std::optional<std::string>(target_->plural_forms) : std::nullopt) {
  // The copied obsolete entries msgfmt refuses, kept for the refusal of an edited catalogue.
  entries_.observe_obsolete_entries([this](const po::NativePoEntry& read) {
    po_output::PoEntry entry = po_output::obsolete_po_entry(read);
    if (!po_output::msgfmt_refusals(entry).empty()) refused_obsolete_.push_back(std::move(entry));
  });
}

bool PoRegeneration::next_line() {
  if (!lines_.next()) return false;
  // An entry is the run of non-blank lines between blank lines.
  if (po::trim_start(lines_.line()).empty()) {
    entry_characters_ = 0;
  } else {
    entry_characters_ += text::code_point_count(lines_.raw_line());
    if (entry_characters_ > max_entry_characters_) throw_error(ErrorCode::po_entry_too_large);
  }
  return true;
}

void PoRegeneration::observe_copied(std::string_view raw_line) {
  const std::string_view end = line_end_of(raw_line);
  if (!end.empty()) line_end_ = end;
  // gettext never writes a string line wider than its width unless told not to wrap.
  const std::string_view line = raw_line.substr(0, raw_line.size() - end.size());
  if ((line.starts_with("msg") || line.starts_with('"')) && columns(line) > kWrapColumns)
    unwrapped_ = true;
}

std::string PoRegeneration::edited_lines(const Edit& edit, std::string_view first_raw_line) const {
  std::string_view end = line_end_of(first_raw_line);
  const std::size_t width = columns(first_raw_line.substr(0, first_raw_line.size() - end.size()));
  if (end.empty()) end = line_end_;
  if (edit.insert) return po_directive_lines(edit.directive, edit.text, !unwrapped_, end);
  // A field of several lines stays so; one on one line is wrapped as the catalogue is.
  const bool wrapped = edit.last > edit.first || (!unwrapped_ && width <= kWrapColumns);
  return po_directive_lines(edit.directive, edit.text, wrapped, end);
}

std::string PoRegeneration::marked_fuzzy(std::string_view raw_line) {
  const std::string_view line = po::trim_start(raw_line);
  if (line.starts_with("#,")) {
    marking_ = false;
    return "#, fuzzy," + std::string(line.substr(2));
  }
  if (line.starts_with("#|") || line.starts_with("msgctxt") || line.starts_with("msgid")) {
    marking_ = false;
    return "#, fuzzy" + line_end_ + std::string(raw_line);
  }
  return std::string(raw_line);
}

std::string PoRegeneration::added_header_field(std::string_view field, bool text_ends_line,
                                               bool after_line_end) const {
  // A string line of its own after the header's last, its line feed first where the last
  // field has none.
  std::string line;
  append_po_quoted(line, (text_ends_line ? "" : "\n") + std::string(field) + "\n");
  return (after_line_end ? "" : line_end_) + line + line_end_;
}

std::string PoRegeneration::header_written(const std::string* plural_forms) const {
  const po::PoHeaderEntryData& header = entries_.header();
  bool text_ends_line = header.msgstr_ends_line || header.msgstr_empty;
  const bool after_line_end = !header_end_ || header_end_->second;
  std::string lines;
  if (template_fill_) {
    lines =
        filled_header_lines(header_raw_lines_, *template_fill_, path_, header.msgstr_lines.first);
    if (template_fill_->language_added) {
      lines += added_header_field("Language: " + template_fill_->language, text_ends_line,
                                  after_line_end);
      text_ends_line = true;
    }
  }
  if (plural_forms) {
    lines +=
        added_header_field("Plural-Forms: " + *plural_forms, text_ends_line,
                           after_line_end || (template_fill_ && template_fill_->language_added));
  }
  return lines;
}

void PoRegeneration::copy_lines(std::optional<std::uint64_t> last_line,
                                const std::vector<Edit>& edits, std::size_t& next_edit,
                                DescriptorOutput& out) {
  auto put = [&](std::string_view bytes) {
    if (bytes.empty()) return;
    out.write(bytes);
    written_ += bytes.size();
    output_ends_line_ = ends_line(bytes);
  };
  while (!last_line || lines_.line_number() < *last_line) {
    if (!next_line()) {
      if (!last_line) break;
      // Only a file changed between the two reads gets here.
      throw_error(ErrorCode::po_file_ended_early, lines_.location(lines_.line_number()));
    }
    const std::uint64_t number = lines_.line_number();
    if (next_edit < edits.size() && !edits[next_edit].insert && edits[next_edit].first == number) {
      const Edit& edit = edits[next_edit++];
      if (!edit.remove) put(edited_lines(edit, lines_.raw_line()));
      while (lines_.line_number() < edit.last) {
        if (!next_line())
          throw_error(ErrorCode::po_file_ended_early, lines_.location(lines_.line_number()));
      }
    } else {
      if (number == 1) begins_with_byte_order_mark_ = lines_.raw_line().starts_with("\xEF\xBB\xBF");
      observe_copied(lines_.raw_line());
      if (next_mark_ < fuzzy_marks_.size() && fuzzy_marks_[next_mark_] == number) {
        marking_ = true;
        ++next_mark_;
      }
      const po::PoLineSpan& header_lines = entries_.header().msgstr_lines;
      if (number == header_lines.first) header_start_ = written_;
      // A template's header is filled once the catalogue is known to change.
      if (template_fill_ && number >= header_lines.first && number <= header_lines.last)
        header_raw_lines_.emplace_back(lines_.raw_line());
      if (marking_) {
        put(marked_fuzzy(lines_.raw_line()));
      } else {
        put(lines_.raw_line());
      }
      if (number == header_lines.last) header_end_ = {written_, output_ends_line_};
    }
    while (next_edit < edits.size() && edits[next_edit].insert &&
           edits[next_edit].first == lines_.line_number()) {
      if (!output_ends_line_) put(line_end_);  // the last line of a file without a line end
      put(edited_lines(edits[next_edit++], {}));
    }
  }
}

void PoRegeneration::write(int output, const PoBatchTargets& targets,
                           std::string_view output_name) {
  const po::PoHeaderEntryData& header = entries_.header();
  const std::optional<PoTargetLocale>& target = target_;
  // A template's header is the target locale's catalogue's to be: its placeholders take the
  // locale's values once a translation changes (the translations are judged under them).
  if (target && header.msgstr_lines.first != 0)
    template_fill_ = template_fill(header.fields, *target);
  const std::vector<po::TextPair> written_fields =
      template_fill_ ? filled_fields(header.fields, *template_fill_) : header.fields;
  // A header without Plural-Forms, which a translated plural message needs, takes the target
  // locale's. Whether the header changes is known only after it, so the catalogue goes into a
  // scratch file first.
  const bool header_wants_plural_forms =
      target && header.msgstr_lines.first != 0 && !po::plural_forms_field(written_fields);
  std::vector<po::TextPair> header_fields = written_fields;
  if (header_wants_plural_forms) header_fields.emplace_back("Plural-Forms", target->plural_forms);
  const std::optional<std::uint32_t> nplurals = po::parse_plural_forms_header(header_fields);
  // The translated plural messages left as they are whose forms do not count the header's own
  // nplurals: msgfmt refuses the catalogue for them once anything of it is written anew.
  const std::optional<std::uint32_t> own_nplurals = po::parse_plural_forms_header(written_fields);
  std::vector<std::pair<po_output::PoEntry, PoReaderEntry>> miscounted;
  const std::vector<bool> often = po_output::often_plural_forms(header_fields);
  bool plural_forms_written = false;
  std::string first_edited;  // the unit of the first entry whose translations change
  po_output::UniqueMessages messages;
  // The messages whose first copy had its translations changed: msgfmt refuses the copies
  // that repeat them.
  po_output::UniqueMessages edited_messages;
  std::optional<io::ScratchFile> scratch;
  const std::string scratch_folder = io::temporary_directory();
  if (header_wants_plural_forms || template_fill_)
    io::writing_in_folder(scratch_folder, [&] { scratch.emplace(); });
  DescriptorOutput out =
      scratch ? DescriptorOutput(scratch->descriptor(), scratch_folder) : DescriptorOutput(output);
  struct Lookup {
    std::size_t entry;
    std::uint32_t index;
  };
  std::vector<PoReaderEntry> batch;
  std::vector<Lookup> lookups;
  std::vector<PoUnitLookup> asked;
  std::vector<PoUnitTranslation> texts;
  std::vector<Edit> edits;
  po_output::MsgfmtRefusals refusals;
  bool ended = false;
  while (!ended) {
    batch.clear();
    lookups.clear();
    asked.clear();
    while (batch.size() < kPoBatchEntries) {
      std::optional<PoReaderEntry> entry = entries_.next();
      if (!entry) {
        ended = true;
        break;
      }
      // msgfmt refuses a message whose msgctxt and msgid repeat an earlier one's.
      po_output::PoEntry identity;
      identity.msgctxt = entry->msgctxt;
      identity.msgid = entry->msgid;
      entry->repeated = messages.make_unique(identity, entry->unit_id(0));
      // Form 0 first, then the other forms in index order: the order in which a streaming
      // document can answer them.
      for (auto& [index, id] : entry->ids) {
        lookups.push_back({batch.size(), index});
        asked.push_back({id, nullptr, nullptr, index});
      }
      batch.push_back(std::move(*entry));
    }
    // The batch no longer grows: its entries' identities can be pointed at.
    for (std::size_t at = 0; at < asked.size(); ++at) {
      asked[at].msgctxt = &batch[lookups[at].entry].msgctxt;
      asked[at].msgid = &batch[lookups[at].entry].msgid;
    }
    texts.assign(asked.size(), PoUnitTranslation{});
    // Asked also for an empty batch: the run's last chance to stop before the commit.
    targets(asked, texts);
    edits.clear();
    std::optional<po_output::PoEntry> edited;  // the entry with its translations so far
    std::size_t edited_entry = batch.size();
    std::vector<bool> was_edited(batch.size(), false);
    // A changed plural message msgfmt compiles: every form below the count written (the ones
    // the entry lacks empty), none past it.
    const auto finish_edited = [&] {
      if (!edited) return;
      const PoReaderEntry& entry = batch[edited_entry];
      if (first_edited.empty()) first_edited = entry.unit_id(0);
      if (!entry.repeated) edited_messages.add(*edited);
      for (const auto& [refused, reason] :
           {std::pair{entry.repeated, ErrorCode::po_msgfmt_repeated_message},
            std::pair{entry.empty_plural, ErrorCode::po_msgfmt_empty_plural}}) {
        if (refused) refusals.refuse(*edited, entry.unit_id(0), {reason, error_text(reason, {})});
      }
      const auto unit_of_form = [&](std::uint32_t index) { return entry.unit_id(index); };
      if (!po_output::is_translated_plural_entry(*edited)) {
        if (entry.plural) refusals.check(*edited, unit_of_form);
        po_output::check_po_entry_formats(*edited, often, unit_of_form, refusals);
        return;
      }
      if (nplurals && *nplurals <= po_output::kMaxPluralOutputForms) {
        for (std::uint32_t index = 0; index < *nplurals; ++index) {
          if (!edited->plural_forms.try_emplace(index).second) continue;
          const std::uint64_t after = entry.insertion_line(index);
          edits.push_back(
              {after, after, true, "msgstr[" + std::to_string(index) + "]", std::string(), index});
        }
      }
      // A template's empty forms past its language's are none of the language's (the reader
      // gives them no unit): their lines go, as msgfmt counts them.
      if (entries_.template_forms() && nplurals) {
        for (const auto& [index, span] : entry.plural_form_lines) {
          const auto form = edited->plural_forms.find(index);
          if (index < *nplurals || !entry.unit_id(index).empty() ||
              form == edited->plural_forms.end() || !form->second.empty())
            continue;
          edited->plural_forms.erase(form);
          edits.push_back({span.first, span.last, false, {}, {}, index, true});
        }
      }
      // Each form is judged once the entry's forms are in place, the empty ones too.
      refusals.check(*edited, unit_of_form);
      refusals.check_plural_count(*edited, nplurals, unit_of_form);
      po_output::check_po_entry_formats(*edited, often, unit_of_form, refusals);
      plural_forms_written = plural_forms_written || header_wants_plural_forms;
    };
    // The entries that take an unfinished translation and are not fuzzy yet: they become so.
    std::vector<std::size_t> made_fuzzy;
    fuzzy_marks_.clear();
    next_mark_ = 0;
    for (std::size_t at = 0; at < lookups.size(); ++at) {
      if (!texts[at].text) continue;
      std::string& text = *texts[at].text;
      const PoReaderEntry& entry = batch[lookups[at].entry];
      const std::uint32_t index = lookups[at].index;
      if (texts[at].unfinished && !text.empty() && !entry.fuzzy &&
          (made_fuzzy.empty() || made_fuzzy.back() != lookups[at].entry)) {
        made_fuzzy.push_back(lookups[at].entry);
        fuzzy_marks_.push_back(entry.start_line);
        if (edited && edited_entry == lookups[at].entry) edited->flags.emplace_back("fuzzy");
      }
      // The same translation changes nothing: the lines stay as they are.
      const std::string* now = entry.field_text(index);
      if (now != nullptr && *now == text) continue;
      if (edited_entry != lookups[at].entry) {
        finish_edited();
        edited = as_msgfmt_reads(entry);
        edited_entry = lookups[at].entry;
        was_edited[edited_entry] = true;
        // msgfmt neither compiles nor checks the entry once it is fuzzy.
        if (!made_fuzzy.empty() && made_fuzzy.back() == edited_entry)
          edited->flags.emplace_back("fuzzy");
      }
      (entry.plural ? edited->plural_forms[index] : edited->msgstr) = text;
      if (!entry.plural) refusals.check(*edited, asked[at].id);
      std::string directive =
          entry.plural ? "msgstr[" + std::to_string(index) + "]" : std::string("msgstr");
      if (const auto span = entry.field_lines(index)) {
        edits.push_back(
            {span->first, span->last, false, std::move(directive), std::move(text), index});
      } else {
        const std::uint64_t after = entry.plural ? entry.insertion_line(index) : entry.end_line;
        edits.push_back({after, after, true, std::move(directive), std::move(text), index});
      }
    }
    finish_edited();
    for (std::size_t at = 0; at < batch.size(); ++at) {
      if (was_edited[at] || !batch[at].plural || !own_nplurals) continue;
      po_output::PoEntry kept = as_msgfmt_reads(batch[at]);
      if (!po_output::is_translated_plural_entry(kept)) continue;
      const bool counted = kept.plural_forms.size() == *own_nplurals &&
                           kept.plural_forms.rbegin()->first + 1 == *own_nplurals;
      if (!counted) miscounted.emplace_back(std::move(kept), batch[at]);
    }
    for (const PoReaderEntry& entry : batch) {
      if (!entry.repeated) continue;
      po_output::PoEntry identity;
      identity.msgctxt = entry.msgctxt;
      identity.msgid = entry.msgid;
      if (!edited_messages.holds(identity)) continue;
      refusals.refuse(identity, entry.unit_id(0),
                      {ErrorCode::po_msgfmt_repeated_message,
                       error_text(ErrorCode::po_msgfmt_repeated_message, {})});
    }
    // By line; a line's replacement before what is inserted after it, and lines inserted
    // after one line in the order of their forms.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
      if (a.first != b.first) return a.first < b.first;
      if (a.insert != b.insert) return !a.insert;
      return a.insert && a.form < b.form;
    });
    std::size_t next_edit = 0;
    if (!batch.empty()) copy_lines(batch.back().end_line, edits, next_edit, out);
  }
  std::size_t none = 0;
  copy_lines(std::nullopt, {}, none, out);
  // msgfmt compiles no catalogue without a header entry, nor one whose header is empty, which
  // the field written may mend, nor one that begins with a byte-order mark.
  const bool field_added =
      plural_forms_written || (template_fill_ && template_fill_->language_added);
  if (!first_edited.empty() && header.msgstr_empty && !field_added)
    refusals.refuse_catalogue(first_edited, ErrorCode::po_msgfmt_no_header);
  if (!first_edited.empty() && begins_with_byte_order_mark_)
    refusals.refuse_catalogue(first_edited, ErrorCode::po_msgfmt_byte_order_mark);
  // Nor one with an obsolete entry holding U+0004, which the copy keeps as it stands.
  if (!first_edited.empty()) po_output::refuse_obsolete_entries(refused_obsolete_, refusals);
  // Nor one whose Plural-Forms gettext cannot use, or whose kept plural messages miscount it.
  if (!first_edited.empty()) {
    po_output::refuse_unusable_plural_forms(header_fields, output_name);
    for (const auto& [kept, read] : miscounted) {
      refusals.check_plural_count(kept, own_nplurals,
                                  [&read](std::uint32_t index) { return read.unit_id(index); });
    }
  }
  // Every translation has been judged now: the output is given up if msgfmt would refuse any.
  refusals.throw_if_any(output_name);
  out.flush();
  if (!scratch) return;
  // An unchanged catalogue keeps its header as it was.
  if (first_edited.empty()) template_fill_.reset();
  const std::string header_lines =
      header_written(plural_forms_written ? &target->plural_forms : nullptr);
  const std::uint64_t header_end = header_end_ ? header_end_->first : 0;
  const std::uint64_t at = template_fill_ ? header_start_ : header_end;
  // The copy is most of a large catalogue's write-out: the run may stop between its chunks.
  std::vector<PoUnitLookup> none_asked;
  std::vector<PoUnitTranslation> no_texts;
  copy_file_replacing(scratch->path(), output, at, header_end - at, header_lines,
                      [&] { targets(none_asked, no_texts); });
}

}  // namespace pavix::regen
