/*
 * Collects the notes in one pass over the token stream, without building a tree. run() feeds the
 * events to start(), end(), text() and reference(), which share the element depth, the stack of
 * open `prop` elements and the list found so far. Text goes to the list entry of the innermost
 * open `prop`, chosen by sink(). The pass stops as soon as end() reports true and moves the list
 * out, so a HeaderPass is good for one run.
 */
#include "xliff/po_header_notes.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/byte_source.hpp"
#include "xml/characters.hpp"
#include "xml/encoding.hpp"
#include "xml/limits.hpp"
#include "xml/markup.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::xliff {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kHeaderNoteKeys = {{
    {"x-po-metadata-json", "po_metadata_json"},
    {"x-po-header-translator-comments", "po_header_translator_comments"},
    {"x-po-header-extracted-comments", "po_header_extracted_comments"},
    {"x-po-header-flags", "po_header_flags"},
    {"x-po-header-previous", "po_header_previous"},
}};

std::optional<std::string_view> note_key(std::string_view prop_type) {
  for (const auto& [type, key] : kHeaderNoteKeys) {
    if (type == prop_type) return key;
  }
  return std::nullopt;
}

// A header `prop` being read: its slot in the result, and whether its leading text (the
// character data before its first child element) is still being read.
struct OpenProp {
  // The value of depth_ at the prop's start tag; end() compares with it so that a child's end tag
  // does not close the prop.
  std::size_t depth;
  // An index and not a pointer, because found_ may reallocate as later props are added. Unset for
  // a type outside the table, whose text is dropped.
  std::optional<std::size_t> slot;
  bool reading_text = true;
};

class HeaderPass {
 public:
  explicit HeaderPass(const std::string& path)
      : tokenizer_(xml::decode_input(xml::open_file_source(path)).source) {}

  std::vector<std::pair<std::string, std::string>> run() {
    while (true) {
      const xml::Event& event = tokenizer_.next();
      switch (event.kind) {
        case xml::EventKind::kStartTag:
          start(event);
          break;
        case xml::EventKind::kEmptyTag:
          // An empty tag stands for a start and an end, so both halves run here to keep depth_
          // balanced; an empty `header` thus ends the pass with an empty list.
          start(event);
          if (end(xml::local_name(event.name))) return std::move(found_);
          break;
        case xml::EventKind::kEndTag:
          if (end(xml::local_name(event.name))) return std::move(found_);
          break;
        case xml::EventKind::kText:
          text(event.content, true);
          break;
        case xml::EventKind::kCData:
          text(event.content, false);
          break;
        case xml::EventKind::kReference:
          reference(event.name);
          break;
        case xml::EventKind::kEndOfInput:
          return {};
        default:
          break;
      }
    }
  }

 private:
  void start(const xml::Event& event) {
    const std::string_view local = xml::local_name(event.name);
    // A child element ends the leading text for good: of a prop holding "fuzzy", an element and
    // then "x", only "fuzzy" is kept.
    if (!props_.empty()) props_.back().reading_text = false;
    ++depth_;
    if (local == "header") {
      // Only the descendants of the header that ends first count.
      header_depth_ = depth_;
      // The slots in props_ index found_, so both are emptied together.
      found_.clear();
      props_.clear();
    } else if (header_depth_ && local == "prop") {
      OpenProp prop{depth_, std::nullopt};
      const std::optional<std::string> type = xml::decode_attribute(*event.attributes, "prop-type");
      if (const std::optional<std::string_view> key = note_key(type.value_or(""))) {
        prop.slot = found_.size();
        found_.emplace_back(std::string(*key), std::string());
      }
      props_.push_back(prop);
    }
  }

  // True when the pass is over.
  bool end(std::string_view local) {
    // Compared before depth_ goes down, since the prop's depth was taken after start() had raised
    // it.
    if (!props_.empty() && props_.back().depth == depth_) props_.pop_back();
    --depth_;
    if (local == "header") return true;
    if (local != "trans-unit" && local != "unit" && local != "segment") return false;
    found_.clear();  // a unit ended first: no header counts
    return true;
  }

  std::string* sink() {
    if (props_.empty() || !props_.back().reading_text || !props_.back().slot) return nullptr;
    return &found_[*props_.back().slot].second;
  }

  void text(std::string_view raw, bool forbid_cdata_end) {
    std::string* out = sink();
    // Text that no note wants leaves here, before the length and character checks.
    if (!out) return;
    if (out->size() + raw.size() > xml::kMaxTextBytes) {
      throw_error(ErrorCode::xml_text_too_long, xml::kMaxTextBytes);
    }
    if (xml::append_character_data(*out, raw, forbid_cdata_end).kind != xml::TextFault::kNone) {
      throw_error(ErrorCode::header_property_text_invalid);
    }
  }

  // `name` comes without "&" and ";", as in "#65" for "A". The reference is resolved before sink()
  // is asked, so an invalid or unknown one throws even where its character would be dropped.
  void reference(std::string_view name) {
    std::string character;
    if (!name.empty() && name[0] == '#') {
      std::string reason;
      const std::optional<char32_t> c = xml::parse_character_reference(name, reason);
      if (!c || !xml::is_xml10_char(*c)) {
        throw_error(ErrorCode::xml_character_reference_invalid, "&" + std::string(name) + ";");
      }
      xml::append_utf8(character, *c);
    } else if (const char c = xml::predefined_entity(name)) {
      character.push_back(c);
    } else {
      throw_error(ErrorCode::xml_entity_unresolved, name);
    }
    if (std::string* out = sink()) out->append(character);
  }

  xml::Tokenizer tokenizer_;
  std::size_t depth_ = 0;
  std::optional<std::size_t> header_depth_;
  std::vector<OpenProp> props_;
  std::vector<std::pair<std::string, std::string>> found_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> read_po_header_notes(const std::string& path) {
  return HeaderPass(path).run();
}

}  // namespace pavix::xliff
