/*
 * Turns the header entry of a catalogue into document metadata and carries its fields through
 * JSON. take_po_header_entry splits the header's msgstr into name and value pairs, and
 * build_po_document_header derives locales, languages and extensions from them. The same pairs
 * feed parse_plural_forms_header and encode_po_metadata_json. The way back goes through
 * MetadataJsonReader, which decode_po_metadata_json uses strictly and read_json_text_members
 * leniently, giving an empty list for a faulty text.
 */
#include "po/header.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/json_escape.hpp"
#include "pavix/text/json_string.hpp"
#include "pavix/text/utf8.hpp"
#include "po/unicode_text.hpp"
#include "po/unsigned_decimal.hpp"

namespace pavix::po {
namespace {

// Reads "nplurals = 3" as 3. The name is case-sensitive, and anything but White_Space between it
// and "=" gives none, so "nplurals_x=3" does not count.
std::optional<std::uint32_t> parse_nplurals_piece(std::string_view piece) {
  constexpr std::string_view kName = "nplurals";
  if (piece.compare(0, kName.size(), kName) != 0) return std::nullopt;
  piece = trim_start(piece.substr(kName.size()));
  if (piece.empty() || piece.front() != '=') return std::nullopt;
  return parse_unsigned32(trim_start(piece.substr(1)));
}

// A strict reader of one JSON object whose member values are strings; with
// `skip_other_values`, members holding any other JSON value are passed over.
class MetadataJsonReader {
 public:
  // Keeps a view, so the JSON text must outlive the reader. Reading moves the cursor forward and
  // nothing resets it: one reader serves one read().
  explicit MetadataJsonReader(std::string_view json, bool skip_other_values = false)
      : json_(json), skip_other_values_(skip_other_values) {}

  std::vector<TextPair> read() {
    std::map<std::string, std::string> members;  // sorted by bytes; a repeat replaces
    skip_space();
    expect('{', "expected '{'");
    skip_space();
    // The empty object is settled here because the loop insists on a key. For the same reason a
    // comma before the closing brace fails with "expected a string key".
    if (peek() == '}') {
      ++at_;
    } else {
      for (;;) {
        skip_space();
        std::string key = read_string("expected a string key");
        skip_space();
        expect(':', "expected ':'");
        skip_space();
        if (skip_other_values_ && peek() != '"') {
          skip_value(0);
        } else {
          members[std::move(key)] = read_string("expected a string value");
        }
        skip_space();
        if (peek() == ',') {
          ++at_;
          continue;
        }
        expect('}', "expected ',' or '}'");
        break;
      }
    }
    skip_space();
    // White space may follow the object, but nothing else.
    if (at_ != json_.size()) fail("trailing characters");
    return {members.begin(), members.end()};
  }

 private:
  // Passes over one JSON value of any kind, nested at most kMaxSkippedDepth deep.
  void skip_value(std::size_t depth) {
    // Each nested array or object is one more recursive call, so the bound keeps a deeply nested
    // text from using up the stack. The outermost value has depth 0 and depth 256 still passes.
    constexpr std::size_t kMaxSkippedDepth = 256;
    if (depth > kMaxSkippedDepth) fail("value nested too deeply");
    const int c = peek();
    if (c == '"') {
      read_string("expected a string");
    } else if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      skip_space();
      if (peek() == close) {
        ++at_;
        return;
      }
      for (;;) {
        skip_space();
        // Object members need a key and a colon before the value; array elements go straight to
        // it.
        if (close == '}') {
          read_string("expected a string key");
          skip_space();
          expect(':', "expected ':'");
          skip_space();
        }
        skip_value(depth + 1);
        skip_space();
        if (peek() != ',') break;
        ++at_;
      }
      expect(close, "expected ',' or a closing bracket");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // Runs over the characters a number can consist of without checking their order, as the
      // value is thrown away.
      while (at_ < json_.size() &&
             std::string_view("+-.0123456789eE").find(json_[at_]) != std::string_view::npos)
        ++at_;
    } else {
      for (const std::string_view literal : {"true", "false", "null"}) {
        // Matches a prefix. In "trueish" the cursor stops before "ish", which the caller then
        // refuses because it expects a comma or a closing bracket.
        if (json_.substr(at_).starts_with(literal)) {
          at_ += literal.size();
          return;
        }
      }
      fail("expected a value");
    }
  }

  // Bytes are returned as 0 to 255, so -1 for the end cannot be mistaken for one. Without the cast
  // a byte of 0x80 or more could turn negative where char is signed.
  int peek() const { return at_ < json_.size() ? static_cast<unsigned char>(json_[at_]) : -1; }

  void skip_space() {
    while (at_ < json_.size() &&
           (json_[at_] == ' ' || json_[at_] == '\t' || json_[at_] == '\n' || json_[at_] == '\r'))
      ++at_;
  }

  // Works out the position by rescanning from the start, so successful reads pay nothing for it.
  // Columns count characters, not bytes: UTF-8 continuation bytes are left out. With the cursor
  // after {"é" five bytes have passed, but the column is 5 rather than 6, because é takes two
  // bytes.
  [[noreturn]] void fail(const char* what) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at_ && i < json_.size(); ++i) {
      if (json_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(json_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    throw_error(ErrorCode::po_metadata_json_fault, what, line, column);
  }

  void expect(char c, const char* what) {
    if (peek() != static_cast<unsigned char>(c)) fail(what);
    ++at_;
  }

  // The fault of an escape, worded as this reader words it.
  static const char* escape_fault(text::JsonEscapeFault fault) {
    switch (fault) {
      case text::JsonEscapeFault::short_hex:
      case text::JsonEscapeFault::bad_hex:
        return "invalid \\u escape";
      case text::JsonEscapeFault::lone_low:
      case text::JsonEscapeFault::high_not_followed:
      case text::JsonEscapeFault::invalid_low:
        return "unpaired surrogate";
      default:
        return "invalid escape";
    }
  }

  // Returns the decoded text with the cursor just past the closing quote. `what` is the message
  // for a missing opening quote; later faults have their own.
  std::string read_string(const char* what) {
    if (peek() != '"') fail(what);
    ++at_;
    std::string out;
    for (;;) {
      const int c = peek();
      if (c < 0) fail("unterminated string");
      if (c == '"') {
        ++at_;
        return out;
      }
      // JSON wants control characters escaped, so a raw tab or line feed inside a string is
      // refused.
      if (c < 0x20) fail("control character in string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++at_;
        continue;
      }
      // The cursor stands on the backslash, so decoding starts one byte later. A surrogate escape
      // must come as a full pair, since half of one has no UTF-8 form.
      const text::JsonEscape escape =
          text::decode_json_escape(json_, at_ + 1, text::Surrogates::must_pair);
      if (escape.fault != text::JsonEscapeFault::none) {
        // Moves the cursor to the faulty spot first, because fail() reports the position of the
        // cursor.
        at_ = escape.fault_at;
        fail(escape_fault(escape.fault));
      }
      text::append_utf8(out, escape.value);
      at_ = escape.next;
    }
  }

  std::string_view json_;
  bool skip_other_values_ = false;
  std::size_t at_ = 0;
};

// Line feeds go between the items and not after the last: "a" and "b" give "a\nb".
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// Matches the name exactly, case included, and takes the first of repeated fields, whereas the
// JSON form keeps the last. The pointer is valid as long as `fields` is unchanged.
const std::string* first_field(const std::vector<TextPair>& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (key == name) return &value;
  return nullptr;
}

}  // namespace

const std::string* plural_forms_field(const std::vector<TextPair>& fields) {
  constexpr std::string_view kName = "plural-forms";
  for (const auto& [key, value] : fields) {
    // The lengths are compared first because std::equal reads as many characters of kName as the
    // key has. Only the key is lower-cased, so kName must itself stay in lower case.
    if (key.size() == kName.size() &&
        std::equal(key.begin(), key.end(), kName.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
        }))
      return &value;
  }
  return nullptr;
}

std::optional<std::uint32_t> parse_plural_forms_header(const std::vector<TextPair>& fields) {
  const std::string* value = plural_forms_field(fields);
  if (!value) return std::nullopt;
  std::string_view rest = *value;
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    // For "nplurals=2; plural=n != 1" the first piece gives 2 and the rest is not looked at. A
    // piece that fails to parse is passed over and the search goes on with the next.
    if (auto nplurals = parse_nplurals_piece(trim(rest.substr(0, semicolon)))) {
      // A zero ends the search at once, even if a later piece holds a usable number.
      if (*nplurals == 0) return std::nullopt;
      return nplurals;
    }
    if (semicolon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(semicolon + 1);
  }
}

std::string encode_po_metadata_json(const std::vector<TextPair>& fields) {
  // Sorts pointers, which spares copying the strings and leaves the caller's order alone.
  std::vector<const TextPair*> sorted;
  sorted.reserve(fields.size());
  for (const auto& field : fields) sorted.push_back(&field);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TextPair* a, const TextPair* b) { return a->first < b->first; });
  std::string out = "{";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Of a run of equal keys only the last (in file order, kept by the stable sort) counts.
    if (i + 1 < sorted.size() && sorted[i + 1]->first == sorted[i]->first) continue;
    // Tests the output and not `i`, because the first items may have been skipped as repeats. With
    // a=1 and a=2 the first is passed over, and the result is {"a":"2"} without a leading comma.
    if (out.size() > 1) out += ',';
    text::append_json_string(out, sorted[i]->first);
    out += ':';
    text::append_json_string(out, sorted[i]->second);
  }
  out += '}';
  return out;
}

std::vector<TextPair> read_json_text_members(std::string_view json) {
  try {
    // A fault anywhere discards the members read before it too, so the result is complete or
    // empty.
    return MetadataJsonReader(json, true).read();
  } catch (const ValueError&) {
    return {};
  }
}

std::vector<TextPair> decode_po_metadata_json(std::string_view json) {
  try {
    return MetadataJsonReader(json).read();
  } catch (const ValueError& error) {
    // The inner message already holds the fault, line and column; it is wrapped whole into the
    // error callers see.
    throw_error(ErrorCode::po_metadata_json_invalid, error.what());
  }
}

std::string locale_base_language(std::string_view locale) {
  // Without a separator the search finds nothing and the whole locale is kept. "pt-BR" gives "pt"
  // and "zh_Hans_CN" gives "zh".
  std::string base(locale.substr(0, locale.find_first_of("-_")));
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return base;
}

// Moves the comment, flag and previous lists out of the entry, so the caller should not read them
// from `header` afterwards.
PoHeaderEntryData take_po_header_entry(NativePoEntry&& header) {
  PoHeaderEntryData data;
  data.fields = split_header_fields(header.msgstr);
  data.msgstr_lines = header.msgstr_lines;
  data.msgstr_ends_line = header.msgstr.ends_with('\n');
  data.msgstr_empty = header.msgstr.empty();
  data.translator_comments = std::move(header.translator_comments);
  data.extracted_comments = std::move(header.extracted_comments);
  data.flags = std::move(header.flags);
  data.previous = std::move(header.previous);
  return data;
}

PoDocumentHeader build_po_document_header(const PoHeaderEntryData& header, PoMode mode,
                                          const std::optional<std::string>& source_locale,
                                          const std::optional<std::string>& target_locale) {
  std::optional<std::string> language;
  // An empty "Language" field counts as a missing one, so it cannot set an empty locale.
  if (const std::string* value = first_field(header.fields, "Language"); value && !value->empty())
    language = *value;

  PoDocumentHeader document;
  document.version = "0.1";
  std::string source;
  std::optional<std::string> target;
  switch (mode) {
    case PoMode::auto_detect:  // resolved by the caller; read as gettext
    case PoMode::gettext:
      source = source_locale.value_or("");
      // The caller's target wins over "Language". With "pt_BR" in the field and no locales from
      // the caller, the target locale is "pt_BR", the target language "pt" and the source locale
      // empty.
      target = target_locale ? target_locale : language;
      break;
    case PoMode::source:
      // The "Language" field is not consulted in this mode: both locales come from the caller.
      source = source_locale.value_or("");
      target = target_locale;
      break;
    case PoMode::target_as_source:
      // Here the file's own language describes the source text, so "Language" stands in for a
      // missing source locale and not for the target.
      source = source_locale ? *source_locale : language.value_or("");
      target = target_locale;
      break;
  }
  document.source_locale = source;
  // An unknown source leaves the language unset, while the locale is stored as an empty string.
  if (!source.empty()) document.source_language = locale_base_language(source);
  if (target) {
    document.target_locale = *target;
    document.target_locales = {*target};
    document.target_language = locale_base_language(*target);
    document.target_languages = {*document.target_language};
  }
  // Unlike "Language", an "X-Generator" field is taken even when its value is empty.
  if (const std::string* generator = first_field(header.fields, "X-Generator"))
    document.export_origin = *generator;

  auto& extensions = document.extensions;
  extensions["input_format"] = "po";
  // Auto-detection is recorded as gettext, the mode it was treated as above.
  extensions["po_import_mode"] =
      std::string(po_mode_name(mode == PoMode::auto_detect ? PoMode::gettext : mode));
  if (!header.fields.empty())
    extensions["po_metadata_json"] = encode_po_metadata_json(header.fields);
  // Pairs each extension key with its list. Empty lists add no key, so a present key means that
  // the header had such lines.
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"po_header_translator_comments", &header.translator_comments},
      {"po_header_extracted_comments", &header.extracted_comments},
      {"po_header_flags", &header.flags},
      {"po_header_previous", &header.previous},
  };
  for (const auto& [key, list] : lists)
    if (!list->empty()) extensions[key] = join_lines(*list);
  return document;
}

}  // namespace pavix::po
