// XLIFF 1.2 regeneration on the record rewriter: each `trans-unit` is keyed as the XLIFF
// reader keys it (its id, or the index of the enclosing `file` for a unit without one, and
// "<file index>:<id>" with the reader's "#N" suffixes for an id met before) and its target
// gets the document's translation. Paired inline codes of a container (`g`, `mrk`) are rebuilt
// as the element: the opening code starts it and the parts up to the matching closing code go
// inside it; a code element (`bx`, `bpt`, ...) stands alone. A new text that names none of the
// target's segments keeps them as xml_xliff_segments.hpp says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regen/reader_unit_ids.hpp"
#include "regen/xml_record_rewriter.hpp"

namespace pavix::regen::xml {

inline constexpr std::string_view kXliffNamespace = "urn:oasis:names:tc:xliff:document:1.2";

// One inline code of a translation, as its markup is rebuilt.
struct InlineCode {
  enum class Kind : std::uint8_t { open, close, other };
  Kind kind = Kind::other;
  std::string id;
  std::optional<std::string> pair_id;
  // The element's name as the reader recorded it ("{href}local" for a namespaced one); empty
  // for a code without markup of its own, written as `<ph id="..."/>`.
  std::string original_name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<std::string> original_text;
};

// A text, or a code (none when the code's reference is not in the tag map).
struct InlinePart {
  bool is_code = false;
  std::string text;
  std::optional<InlineCode> code;
};

struct XliffTranslation {
  std::string text;
  // When not empty, the target's content, and `text` is not written.
  std::vector<InlinePart> parts;
};

// Where a unit stands: the `original` of its file, its own "id" and its source. A document
// that folded the copies of one unit (one per target language, in files of one `original`)
// into the first holds the later copies under that one's key, found by these.
struct XliffUnitPlace {
  std::string_view resource;
  std::string_view unit_id;
  const Node* source = nullptr;
};

// The translation of a unit key for a locale, or none to leave the unit as it is.
using XliffLookup = std::function<std::optional<XliffTranslation>(
    const std::string& key, const std::optional<std::string>& locale, const XliffUnitPlace& place)>;

// The text of an inline content (a `source`) as the XLIFF reader reads it: its character data
// and that of the containers in it (`g`, `mrk`, ...), without the native code that code
// elements (`ph`, `bpt`, ...) hold.
std::string inline_plain_text(const Node& content);

class XliffRecords final : public RecordHandler {
 public:
  // `original` names the file in errors. An XLIFF 2.0 root (by its namespace, or by its
  // version attribute when it has no XLIFF namespace) raises pavix::ValueError: its units
  // are not trans-units, and a run that met none would pass for a success.
  XliffRecords(std::optional<std::string> target_locale,
               std::optional<std::string> document_target_locale, XliffLookup lookup,
               std::string original = {})
      : target_locale_(std::move(target_locale)),
        document_target_locale_(std::move(document_target_locale)),
        lookup_(std::move(lookup)),
        original_(std::move(original)) {}

  void element_started(const Node& element) override;
  void element_ended(const Node& element) override;
  bool rewrite(Node& unit, const NamespaceScope& scope) override;
  std::string record_label() const override;

 private:
  struct OpenFile {
    std::size_t index;
    std::optional<std::string> target_language;
    std::string original;
  };

  std::optional<std::string> target_locale_;
  std::optional<std::string> document_target_locale_;
  XliffLookup lookup_;
  ReaderUnitIds ids_;
  std::vector<OpenFile> files_;
  std::size_t next_file_ = 0;
  std::string original_;
  std::string last_key_;
  bool root_seen_ = false;
};

// Refuses a translation of the `format` ("TMX", "XLIFF") unit `key` whose text (or a text part)
// holds a character XML 1.0 cannot carry, naming the unit as the writers do; a translation
// as the original holds it passes, since the original could not carry one either.
void check_translation_characters(std::string_view format, std::string_view key,
                                  const std::string& text, const std::vector<InlinePart>& parts);

// Replaces the whole content of `element` by `text`, or by `parts` when there are any;
// `finish`, when given, may then change the new content. Returns whether the content now
// differs from what it was (as written): the same translation leaves the element, and so its
// bytes, as they were. So does a translation that is the element's content as it was read
// (its comments and processing instructions aside), before `finish` sees it: an untouched
// unit is never judged.
bool replace_payload(Node& element, const std::string& text, const std::vector<InlinePart>& parts,
                     const NamespaceScope& scope, const std::function<void(Node&)>& finish = {});

}  // namespace pavix::regen::xml
