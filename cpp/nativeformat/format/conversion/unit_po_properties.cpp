/*
 * Gathers the PO data of one unit from its XML fragment in a single pass over the tokenizer's
 * events. The start tag of a note, prop or context opens a collection, text events fill it, and
 * the matching end tag hands it to store, which sorts the text into the result by the element's
 * attribute. One collection at most is open at a time. Alongside this, the unit's approval and
 * target state are noted, and they have their effect on the flags once the input ends.
 */
#include "conversion/unit_po_properties.hpp"

#include "conversion/xml_text_events.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "po_output/po_text.hpp"
#include "xliff/unit_parse.hpp"
#include "xml/byte_source.hpp"
#include "xml/markup.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::conversion {
namespace {

enum class CollectionKind { note, prop, context };

// The one element whose text is being gathered.
struct Collection {
  CollectionKind kind;
  std::string attribute;  // note "from", prop "type", context "context-type"; "" when missing
  std::string element;    // local name that closes it
  std::string text;
};

void store_note(UnitPoProperties& properties, const Collection& note) {
  if (po_output::normalize_prop_key(note.attribute) == "po_translator") {
    po_output::push_unique_string(properties.translator_comments, note.text);
    return;
  }
  // A note of another origin becomes an extracted comment unless its text is already a translator
  // comment. The test follows document order and works one way: a translator note that comes after
  // an equal extracted one is added to its own list as well.
  for (const std::string& comment : properties.translator_comments) {
    if (comment == note.text) return;
  }
  po_output::push_unique_string(properties.extracted_comments, note.text);
}

// Splits at commas, trims each piece and drops empty ones: "fuzzy, ,c-format" gives "fuzzy" and
// "c-format". Repeated flags are kept.
void store_flags(UnitPoProperties& properties, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view piece = text::trim_unicode_white_space(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!piece.empty()) properties.flags.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// Names are compared after normalize_prop_key. For a single value the last property in the unit
// wins, list values add up over several properties, and a name not listed here is ignored without
// an error.
void store_property(UnitPoProperties& properties, const Collection& property) {
  const std::string name = po_output::normalize_prop_key(property.attribute);
  const std::string& text = property.text;
  if (name == "x_po_msgid") {
    properties.msgid = text;
  } else if (name == "x_po_msgctxt" || name == "x_context") {
    // Two names share this field, so whichever comes later in the unit sets it.
    properties.msgctxt = text;
  } else if (name == "x_po_msgid_plural") {
    properties.msgid_plural = text;
  } else if (name == "x_po_entry_index") {
    properties.entry_index = text;
  } else if (name == "x_pavix_unit_id") {
    properties.unit_id = text;
  } else if (name == "x_po_metadata_json") {
    properties.metadata_json = text;
  } else if (name == "x_po_plural_index") {
    properties.plural_index = po_output::parse_u32(text);
  } else if (name == "x_po_flags") {
    store_flags(properties, text);
  } else if (name == "x_po_references") {
    // References joined with ", " are split there; a comma inside a path stays.
    std::string spaced = text;
    // "a.c:1, b,c.c:2" becomes "a.c:1  b,c.c:2": the first comma has a space after it and is
    // blanked, the second belongs to the path. The bound i + 1 keeps the look-ahead inside the
    // string, an empty one included, and leaves a comma at the very end as it is.
    for (std::size_t i = 0; i + 1 < spaced.size(); ++i) {
      if (spaced[i] == ',' && (spaced[i + 1] == ' ' || spaced[i + 1] == '\t')) spaced[i] = ' ';
    }
    for (po_output::PoReference& reference : po_output::parse_po_references(spaced)) {
      properties.references.push_back(std::move(reference));
    }
  } else if (name == "x_po_previous") {
    // Unlike the comments below, previous lines are kept even when they repeat.
    for (std::string& line : po_output::split_text_lines(text)) {
      properties.previous.push_back(std::move(line));
    }
  } else if (name == "x_po_translator_comment" || name == "x_po_trancomment") {
    po_output::push_unique_string(properties.translator_comments, text);
  } else if (name == "x_po_extracted_comment" || name == "x_po_autocomment") {
    po_output::push_unique_string(properties.extracted_comments, text);
  }
}

void store(UnitPoProperties& properties, const Collection& collection) {
  if (collection.kind == CollectionKind::note) {
    store_note(properties, collection);
  } else {
    // Props and contexts share one set of names, so a PO field is recognised in either element.
    store_property(properties, collection);
  }
}

// The start handler: the restype of unit elements, and the collection a child opens.
std::optional<Collection> start_unit_child_element(std::string_view local,
                                                   const std::vector<xml::Attribute>& attributes,
                                                   UnitPoProperties& properties, bool collecting) {
  if (local == "unit" || local == "segment" || local == "trans-unit") {
    const std::optional<std::string> restype = xml::decode_attribute(attributes, "restype");
    properties.gettext_domain_header = restype && *restype == "x-gettext-domain-header";
  }
  // Collections do not nest: an element inside an open one starts nothing, and its text goes to
  // the outer element.
  if (collecting) return std::nullopt;
  auto open = [&](CollectionKind kind, std::optional<std::string> value) {
    return Collection{kind, value.value_or(""), std::string(local), {}};
  };
  if (local == "note") return open(CollectionKind::note, xml::decode_attribute(attributes, "from"));
  if (local == "prop") {
    std::optional<std::string> type = xml::decode_attribute(attributes, "type");
    // Consulted only when "type" is absent; an empty "type" counts as given.
    if (!type) type = xml::decode_attribute(attributes, "prop-type");
    return open(CollectionKind::prop, std::move(type));
  }
  if (local == "context") {
    return open(CollectionKind::context, xml::decode_attribute(attributes, "context-type"));
  }
  return std::nullopt;
}

// What an XLIFF 1.2 unit says of its translation: its approved="yes" and its (first)
// target's state. A confirmed translation drops the "fuzzy" its stored flags still hold.
struct Confirmation {
  bool approved = false;
  // Kept apart from target_state because a target may have no state attribute, which must not look
  // like a unit without a target.
  bool target_seen = false;
  std::optional<std::string> target_state;

  void start(std::string_view local, const std::vector<xml::Attribute>& attributes) {
    if (local == "trans-unit") {
      approved = xliff::xliff12_approved(xml::decode_attribute(attributes, "approved"));
    } else if (local == "target" && !target_seen) {
      // Later targets are passed over, since an alt-trans in an XLIFF 1.2 unit holds targets of
      // its own.
      target_seen = true;
      target_state = xml::decode_attribute(attributes, "state");
    }
  }

  void apply(UnitPoProperties& properties) const {
    if (!target_seen || !xliff::xliff12_confirmed(target_state, approved)) return;
    // Removes every "fuzzy", as store_flags may have kept several; other flags such as "c-format"
    // stay.
    std::erase(properties.flags, "fuzzy");
  }
};

}  // namespace

UnitPoProperties collect_unit_po_properties(std::string_view fragment) {
  UnitPoProperties properties;
  Confirmation confirmation;
  std::optional<Collection> collection;
  xml::Tokenizer tokenizer(xml::memory_source(fragment));
  const TextEventLabels labels{"interchange text", "interchange CDATA", "interchange PO field"};
  while (true) {
    const xml::Event& event = tokenizer.next();
    switch (event.kind) {
      case xml::EventKind::kStartTag:
      case xml::EventKind::kEmptyTag: {
        const std::string_view local = xml::local_name(event.name);
        confirmation.start(local, *event.attributes);
        std::optional<Collection> opened =
            start_unit_child_element(local, *event.attributes, properties, collection.has_value());
        // No end tag will follow, so the element is stored at once with empty text. A metadata
        // property written this way sets metadata_json to an empty string instead of leaving it
        // unset.
        if (opened && event.kind == xml::EventKind::kEmptyTag) {
          store(properties, *opened);
        } else if (opened) {
          collection = std::move(opened);
        }
        break;
      }
      case xml::EventKind::kEndTag:
        // End tags of elements inside the collected one have other names and pass by, so gathering
        // goes on after them.
        if (collection && xml::local_name(event.name) == collection->element) {
          store(properties, *collection);
          collection.reset();
        }
        break;
      case xml::EventKind::kText:
      case xml::EventKind::kCData:
      case xml::EventKind::kReference:
        take_text_event(event, collection ? &collection->text : nullptr, labels);
        break;
      case xml::EventKind::kEndOfInput:
        // Waits for the end of input because a flags property may follow the target; applied at
        // the target, it would miss a "fuzzy" stored later.
        confirmation.apply(properties);
        return properties;
      default:
        break;  // comments, processing instructions, declarations, doctype
    }
  }
}

}  // namespace pavix::conversion
