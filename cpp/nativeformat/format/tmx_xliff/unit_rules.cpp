// What TMX and XLIFF elements mean to the record reader: the root, the header, file context,
// unit recognition, unit ids, record extensions, status, targets and when a unit is complex.
// Elements are recognised by local name only; namespaces play no part.
#include <string>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "tmx_xliff/record_reader.hpp"
#include "tmx_xliff/vocabulary.hpp"
#include "unit_ids/temp_file.hpp"
#include "xliff/states.hpp"
#include "xml/characters.hpp"
#include "xml/markup.hpp"

namespace pavix::tmx_xliff {

using xml::Attribute;
using xml::decode_attribute;

// Registry failures (its temporary file) surface as I/O errors naming the file read and the
// temporary folder.
bool XmlRecordReader::register_new(const std::string& id) {
  // True when the id was new. fill_unit_record then keeps an XLIFF id as it stands, and otherwise
  // asks unique_id for a longer form.
  auto registered = unit_ids_.register_unit_id(id, 2);
  if (!registered.ok()) unit_ids::throw_temporary_file_failure(registered.error(), source_path_);
  return !registered.value().already_present;
}

std::string XmlRecordReader::unique_id(const std::string& base) {
  auto id = unit_ids::unique_unit_id(unit_ids_, base);
  if (!id.ok()) unit_ids::throw_temporary_file_failure(id.error(), source_path_);
  return std::move(id.value());
}

// The prepared key has to belong to the same base. fill_unit_record stores the two together as
// unit_id and unit_id_key, so a change to one needs a change to the other.
std::string XmlRecordReader::unique_id(std::string base, const unit_ids::PreparedKey& prepared) {
  auto id = unit_ids::unique_unit_id(unit_ids_, std::move(base), prepared);
  if (!id.ok()) unit_ids::throw_temporary_file_failure(id.error(), source_path_);
  return std::move(id.value());
}

std::optional<std::string> XmlRecordReader::enclosing_plural_group(std::string_view id) const {
  // The depths show direct nesting: a group opened at depth 3 counts for a unit at depth 4, not
  // for one at depth 5. Only the innermost open group is looked at.
  if (xliff_groups_.empty() || xliff_groups_.back().depth + 1 != depth_) return std::nullopt;
  const std::optional<std::string>& group = xliff_groups_.back().plural_id;
  if (!group) return std::nullopt;
  // The fragment of a unit leaves its group out. Ids of the form "<group id>[N]" already name
  // the group; any other id needs the group's id carried beside it.
  const std::size_t bracket = id.rfind('[');
  // At least one character must stand between the brackets: "a[0]" leaves 3 characters from the
  // bracket on and passes, "a[]" leaves 2 and fails.
  bool indexed = bracket != std::string_view::npos && id.size() - bracket > 2 && id.back() == ']';
  for (std::size_t i = bracket + 1; indexed && i + 1 < id.size(); ++i) {
    indexed = id[i] >= '0' && id[i] <= '9';
  }
  // In group "msgs" the id "msgs[2]" needs nothing more, but in group "other" the same id returns
  // "other", because its prefix names a different group.
  if (indexed && id.substr(0, bracket) == *group) return std::nullopt;
  return group;
}

// Depends on xliff2_, which check_root_element sets, so the answer for XLIFF holds only once the
// root has been read. In XLIFF 2 the record is the segment, and the enclosing unit merely lends
// its id and notes.
std::string_view XmlRecordReader::unit_element() const {
  if (options_.format == Format::kTmx) return "tu";
  return xliff2_ ? "segment" : "trans-unit";
}

// The caller's language wins over the document's and is returned as given, not normalised, so it
// is compared through locale_equals. With neither known the view is empty.
std::string_view XmlRecordReader::reference_source() const {
  if (options_.source_language) return *options_.source_language;
  if (header_.source_locale) return *header_.source_locale;
  return {};
}

// The first usable locale stays for the whole document. "*all*" is TMX's way of naming no
// particular source language; skipping it leaves the locale open, so that the first tuv with a
// language can set it.
void XmlRecordReader::set_source_locale(std::string_view locale) {
  if (locale.empty() || locale == "*all*" || header_.source_locale) return;
  std::string normalized = normalize_locale_code(locale);
  header_.source_language = locale_base_language(normalized);
  header_.source_locale = std::move(normalized);
}

void XmlRecordReader::add_target_locale(std::string_view locale) {
  if (locale.empty()) return;
  add_normalized_target_locale(normalize_locale_code(locale));
}

// Keeps target_locale and target_language set exactly while one target locale is known. After "de"
// they describe "de"; when "fr" follows they are reset, and both remain in target_locales.
void XmlRecordReader::add_normalized_target_locale(const std::string& normalized) {
  if (normalized.empty()) return;
  std::vector<std::string>& locales = header_.target_locales;
  if (!known_target_locales_.insert(normalized).second) {
    // Every unit names its languages again; the header changes only when a locale is new.
    if (locales.size() == 1 && header_.target_locale == normalized) return;
    // With a single known locale that must be this one, so the two single-target fields are set
    // again if they have come to differ from the list.
    if (locales.size() == 1) {
      header_.target_locale = normalized;
      header_.target_language = locale_base_language(normalized);
    } else {
      header_.target_locale.reset();
      header_.target_language.reset();
    }
    return;
  }
  // target_languages and target_locales grow together, index for index. Two locales with the same
  // base language therefore add that language twice.
  header_.target_languages.push_back(locale_base_language(normalized));
  locales.push_back(normalized);
  if (locales.size() == 1) {
    header_.target_locale = normalized;
    header_.target_language = header_.target_languages.back();
  } else {
    header_.target_locale.reset();
    header_.target_language.reset();
  }
}

namespace {

constexpr std::string_view kXliffNamespacePrefix = "urn:oasis:names:tc:xliff:document:";

// The root's own `version` attribute, else the version its XLIFF namespace names. A foreign
// attribute of the same local name (ITS puts `its:version="2.0"` on XLIFF 1.2 roots) never
// counts.
std::optional<std::string> root_version(const std::vector<Attribute>& attributes) {
  // A version attribute ends the search at once, while a version found in xmlns is only
  // remembered, since the attribute may still follow it. The result does not depend on attribute
  // order.
  std::optional<std::string> from_namespace;
  for (const Attribute& attribute : attributes) {
    if (attribute.name == "version") {
      return xml::unescape_attribute_value(attribute.value, "XML attribute value");
    }
    if (attribute.name == "xmlns") {
      const std::string name =
          xml::unescape_attribute_value(attribute.value, "XML attribute value");
      // Something must follow the prefix: a namespace ending in "2.0" yields "2.0", while the bare
      // prefix yields no version.
      if (name.starts_with(kXliffNamespacePrefix) && name.size() > kXliffNamespacePrefix.size()) {
        from_namespace = name.substr(kXliffNamespacePrefix.size());
      }
    }
  }
  return from_namespace;
}

}  // namespace

// Decides which dialect the other methods follow, so it has to run before an element below the
// root is interpreted. A wrong root name throws before inside_root_ or the header is touched.
void XmlRecordReader::check_root_element(std::string_view local,
                                         const std::vector<Attribute>& attributes) {
  const bool tmx = options_.format == Format::kTmx;
  if (local != (tmx ? "tmx" : "xliff")) {
    throw_error(ErrorCode::xml_root_unexpected, tmx ? "tmx" : "xliff", local);
  }
  inside_root_ = true;
  header_.version = root_version(attributes).value_or(tmx ? "1.4" : "1.2");
  if (tmx) return;
  // Whatever does not start with "1" is read by the XLIFF 2 rules, so "2.1" and an empty version
  // attribute both take that path. A root that names no version has already become "1.2".
  xliff2_ = header_.version.empty() || header_.version[0] != '1';
  header_.extensions["xliff_version"] = header_.version;
  if (xliff2_) {
    // XLIFF 2 names its languages on the root; for 1.x they are taken from the file elements in
    // read_header_element.
    if (auto source = decode_attribute(attributes, "srcLang")) set_source_locale(*source);
    if (auto target = decode_attribute(attributes, "trgLang")) add_target_locale(*target);
  }
}

// Takes in the context around units: TMX header metadata, XLIFF files, 1.x groups and XLIFF 2 unit
// notes. What is opened here is closed again in end_element, so a new case usually needs its
// counterpart there.
void XmlRecordReader::read_header_element(std::string_view local,
                                          const std::vector<Attribute>& attributes) {
  if (options_.format == Format::kTmx) {
    if (local == "header" && !tmx_header_open_) {
      // Set even when the metadata is not wanted, so that the open header is still tracked; the
      // attributes are then left unread.
      tmx_header_open_ = true;
      if (!read_header_metadata_) return;
      if (!options_.source_language) {
        if (auto source = decode_attribute(attributes, "srclang")) set_source_locale(*source);
      }
      if (!options_.target_language) {
        if (auto target = decode_attribute(attributes, "tgtlang")) add_target_locale(*target);
      }
      const std::string tool =
          decode_attribute(attributes, "creationtool").value_or("unknown_origin");
      const std::string tool_version =
          decode_attribute(attributes, "creationtoolversion").value_or("");
      // Trimming removes the space left by a missing version: with neither attribute present,
      // "unknown_origin " becomes "unknown_origin".
      header_.export_origin =
          std::string(text::trim_unicode_white_space(tool + " " + tool_version));
      header_.export_timestamp = decode_attribute(attributes, "creationdate").value_or("");
      StringMap& extensions = header_.extensions;
      if (auto v = decode_attribute(attributes, "adminlang")) extensions["admin_locale"] = *v;
      if (auto v = decode_attribute(attributes, "datatype")) extensions["data_type"] = *v;
      if (auto v = decode_attribute(attributes, "segtype")) extensions["segmentation"] = *v;
      if (auto v = decode_attribute(attributes, "o-tmf")) {
        extensions["translation_memory_format"] = *v;
      }
      extensions["tool_name"] = tool;
      if (!tool_version.empty()) extensions["tool_version"] = tool_version;
      return;
    }
    // While one header property is open, elements nested in it do not start another, so its
    // element name and key stay those of the outer one.
    if (tmx_header_open_ && read_header_metadata_ && !header_property_) {
      HeaderProperty property;
      property.element = std::string(local);
      property.is_prop = local == "prop";
      const std::string name = property.is_prop
                                   ? decode_attribute(attributes, "type").value_or("unknown")
                                   : std::string(local);
      property.key = "property." + normalize_property_name(name);
      header_property_ = std::move(property);
    }
    return;
  }
  // An empty string, as opposed to no value, marks the note as open. Notes outside a unit are
  // passed over because they belong to no segment.
  if (xliff2_ && local == "note" && xliff2_unit_open_) {
    xliff2_note_ = std::string();
    return;
  }
  if (!xliff2_ && local == "group") {
    // Ordinary groups are pushed as well, with no plural id. end_element pops one entry per
    // closing group, so leaving them out would remove the wrong entry.
    OpenGroup group{depth_, std::nullopt};
    if (decode_attribute(attributes, "restype") == std::optional<std::string>(kPluralGroupType)) {
      // A plural group without an id stores an empty string, not nullopt, so its units still count
      // as being in a plural group.
      group.plural_id = decode_attribute(attributes, "id").value_or("");
    }
    xliff_groups_.push_back(std::move(group));
    return;
  }
  if (local == "file") {
    FileContext context;
    context.index = file_counter_++;
    std::string source = decode_attribute(attributes, "source-language")
                             .value_or(header_.source_locale.value_or(""));
    // The target is looked for in three places: the file's own attribute, the caller's option,
    // then the header. The header has one only while a single target locale is known, so after
    // files for "de" and "fr" a file without the attribute gets none.
    std::optional<std::string> target = decode_attribute(attributes, "target-language");
    if (!target) target = options_.target_language;
    if (!target) target = header_.target_locale;
    // Changes the header only if no source locale is set yet; a later file with another source
    // language leaves it as it is.
    set_source_locale(source);
    // A unit's targets are keyed by the locale's one spelling, the document's own.
    if (target) target = normalize_locale_code(*target);
    if (target) add_target_locale(*target);
    // An original attribute wins even when it is empty; the id is consulted only when original is
    // absent.
    if (auto original = decode_attribute(attributes, "original")) {
      context.resource = std::move(*original);
    } else {
      try {
        context.resource = decode_attribute(attributes, "id").value_or("");
      } catch (const ValueError&) {
        // An undecodable `id` only serves as a fallback name: treated as missing.
      }
    }
    context.datatype = decode_attribute(attributes, "datatype").value_or("");
    context.target_language = std::move(target);
    file_ = std::move(context);
  }
}

// Holds what the segments of this unit will share. Clearing the notes here keeps those of an
// earlier unit from reaching its segments, and a missing id stays distinct until fill_unit_record
// turns it into an empty string.
void XmlRecordReader::start_xliff2_unit(const std::vector<Attribute>& attributes) {
  xliff2_unit_open_ = true;
  xliff2_unit_id_ = decode_attribute(attributes, "id");
  xliff2_unit_notes_.clear();
  xliff2_note_.reset();
}

void XmlRecordReader::start_unit_record(const std::vector<Attribute>& attributes) {
  // Built in place; a failure leaves no unit open, as before it started.
  // (Assigned rather than emplaced: some compilers cannot yet see the nested type's defaults
  // where the optional member is declared.)
  unit_ = PendingUnit{};
  PendingUnit& unit = *unit_;
  try {
    fill_unit_record(unit, attributes);
  } catch (...) {
    // end_element chooses its branch by whether unit_ is set, so a half-filled unit left behind
    // would make later end tags act on it.
    unit_.reset();
    throw;
  }
}

// The formats differ in when the id becomes final: an XLIFF id is registered here, while a TMX id
// is only prepared. The complex flag is only ever raised here, never lowered.
void XmlRecordReader::fill_unit_record(PendingUnit& unit,
                                       const std::vector<Attribute>& attributes) {
  if (options_.format == Format::kTmx) {
    std::optional<std::string> tuid = decode_attribute(attributes, "tuid");
    // An empty tuid counts as missing for the record's id, which becomes "auto_0", "auto_1" and so
    // on. The counter moves only when an id is generated.
    if (tuid && !tuid->empty()) {
      unit.unit_id = *tuid;
    } else {
      unit.unit_id = "auto_" + std::to_string(generated_id_counter_++);
    }
    // The id is registered when the unit ends (no other unit registers one before that): its
    // place in the registry, rarely in the cache once the registry is large, is fetched while
    // the unit is read.
    unit.unit_id_key = unit_ids_.prepare_unit_id(unit.unit_id);
    // A copy of a map that holds the key already: no hashing and no sizing of its buckets.
    if (tmx_unit_extensions_.empty()) tmx_unit_extensions_["unit_id"];
    unit.extensions = tmx_unit_extensions_;
    // begin() is the right entry only because the copied map holds the single key "unit_id"; a
    // second default key would break this. The move comes after unit_id has taken its own copy. A
    // missing tuid leaves the value empty, so the generated id does not show up here.
    if (tuid) unit.extensions.begin()->second = std::move(*tuid);
    // srclang on a unit (written by many tools) repeats the header's and changes nothing read.
    if (full() && xml::has_unlisted_attribute(attributes, {"tuid", "srclang"})) unit.complex = true;
  } else {
    // The index is that of the enclosing file, counted from 0, and 0 again for a unit outside a
    // file. It stands in for a missing id and tells apart equal ids in different files.
    const std::uint64_t index = file_ ? file_->index : 0;
    std::string index_text = std::to_string(index);
    std::string id = decode_attribute(attributes, "id").value_or("");
    std::string base;
    if (!xliff2_) {
      // base takes a copy because id is moved into the extensions below, after
      // enclosing_plural_group has read it.
      base = id.empty() ? index_text : id;
      // Set for direct children of a plural group even when enclosing_plural_group returns nothing
      // because the id already names the group.
      unit.in_plural_group = !xliff_groups_.empty() && xliff_groups_.back().depth + 1 == depth_ &&
                             xliff_groups_.back().plural_id;
      std::optional<std::string> group = enclosing_plural_group(id);
      unit.extensions["unit_id"] = std::move(id);
      if (group) unit.extensions[std::string(kPluralGroupKey)] = std::move(*group);
    } else {
      std::string unit_id = xliff2_unit_id_.value_or("");
      if (!id.empty()) {
        // Unit "u1" with segment "s1" gives "u1:s1". Without a segment id the base is "u1",
        // without a unit id it is "s1", and with neither it is the file index.
        base = unit_id.empty() ? id : unit_id + ":" + id;
        unit.extensions["segment_id"] = std::move(id);
      } else {
        base = unit_id.empty() ? index_text : unit_id;
      }
      unit.extensions["unit_id"] = std::move(unit_id);
      unit.extensions["xliff_version"] = header_.version;
      // Copies the notes closed before this segment starts, numbered from 0 in document order. A
      // note that comes later in the unit is not added to this segment.
      for (std::size_t i = 0; i < xliff2_unit_notes_.size(); ++i) {
        unit.extensions["__pavix_native_xliff_unit_note." + std::to_string(i)] =
            xliff2_unit_notes_[i];
      }
    }
    // The plain id is kept while it is free. If "5" was used in file 0 and comes again in file 1,
    // the second asks for "1:5", and unique_id makes that unique if it is taken as well. Two units
    // without ids in file 0 get "0" and "0:0".
    if (register_new(base)) {
      unit.unit_id = std::move(base);
    } else {
      unit.unit_id = unique_id(index_text + ":" + base);
    }
    unit.extensions["resource"] = file_ ? file_->resource : std::string();
    unit.extensions["resource_index"] = std::move(index_text);
    if (file_ && !file_->datatype.empty()) unit.extensions["data_type"] = file_->datatype;
    if (auto space = decode_attribute(attributes, "space")) {
      unit.extensions["space"] = std::move(*space);
    }
    if (full()) {
      const bool unlisted =
          xliff2_ ? xml::has_unlisted_attribute(
                        attributes, {"id", "space", "state", "subState", "canResegment"})
                  // approved is read into the status here (a confirmation) and again by the
                  // full unit parser. restype is kept apart (it alone leaves a unit simple
                  // to readers that take it from the record).
                  : xml::has_unlisted_attribute(attributes, {"id", "space", "approved", "restype"});
      // Unit notes make a segment complex even when its own attributes are all listed.
      if (unlisted || (xliff2_ && !xliff2_unit_notes_.empty())) unit.complex = true;
      if (!xliff2_) unit.restype = decode_attribute(attributes, "restype");
    }
    // Read in every mode and before the target arrives, because the status of a 1.x unit is worked
    // out at its target from the state and this flag together.
    if (!xliff2_) unit.approved = xliff::xliff12_approved(decode_attribute(attributes, "approved"));
    // In XLIFF 2 the state stands on the segment itself, so the status is known here. A 1.x unit
    // waits for its target, and one without a target keeps "unknown".
    if (xliff2_ && options_.mode != Mode::kText) {
      const std::string state = decode_attribute(attributes, "state").value_or("");
      unit.status = std::string(xliff2_state_status(state));
      // A state outside the four values is left to the full unit parser, so that "unknown"
      // on a simple record always means a segment without a state.
      if (full() && !state.empty() && unit.status == "unknown") unit.complex = true;
    }
  }
}

std::optional<std::string> XmlRecordReader::tuv_language(const std::vector<Attribute>& attributes) {
  const Attribute* attribute = xml::find_attribute(attributes, "lang");
  if (!attribute) return std::nullopt;
  // Compares the spelling as written, so "en-US" and "en-us" take separate slots. The used flag
  // keeps an empty language attribute from matching a slot that was not yet filled.
  for (const LanguageMemo& memo : tuv_languages_) {
    if (memo.used && memo.raw == attribute->value) return memo.normalized;
  }
  std::string normalized =
      normalize_locale_code(xml::unescape_attribute_value(attribute->value, "XML attribute value"));
  // Slots are filled in turn and the oldest entry is overwritten: a fifth spelling replaces the
  // first. A replaced language is simply normalised again when it next appears.
  LanguageMemo& memo = tuv_languages_[next_tuv_language_];
  next_tuv_language_ = (next_tuv_language_ + 1) % tuv_languages_.size();
  memo.raw.assign(attribute->value);
  memo.normalized = normalized;
  memo.used = true;
  return normalized;
}

// Needs an open unit. It mainly decides where the following text goes, by setting capture or
// capturing_property, and end_element switches that off again.
void XmlRecordReader::start_element_in_unit(std::string_view local,
                                            const std::vector<Attribute>& attributes) {
  PendingUnit& unit = *unit_;
  if (options_.format == Format::kXliff) {
    if (local == "source") {
      unit.has_source = true;
      unit.capture = Capture::kSource;
      return;
    }
    if (local == "target") {
      unit.has_target = true;
      unit.capture = Capture::kTarget;
      if (!xliff2_ && options_.mode != Mode::kText) {
        const std::optional<std::string> state = decode_attribute(attributes, "state");
        // A target without a state passes an empty one, so an approved unit can still influence
        // the status.
        unit.status = std::string(xliff12_state_status(state.value_or(""), unit.approved));
        if (auto kept = xliff::xliff12_kept_state(state, unit.approved)) {
          unit.extensions[std::string(xliff::kKeptStateExtension)] = std::move(*kept);
        }
      }
      return;
    }
    if (local == "note") {
      if (full()) unit.complex = true;
      return;
    }
  } else {
    if (local == "note") {
      if (full()) unit.complex = true;
      return;
    }
    if (local == "prop") {
      // Lower-casing once lets the tests below ignore case: "X-PO-flags" is taken for a gettext
      // field just like "x-po-flags".
      const std::string type = ascii_lower(decode_attribute(attributes, "type").value_or(""));
      // The gettext fields of a unit made from a PO catalogue are read in every mode, and
      // only the full unit parser reads them.
      if (full() || type.starts_with("x-po-")) unit.complex = true;
      using Property = PendingUnit::Property;
      unit.capturing_property = Property::kNone;
      if (is_status_property_type(type)) {
        unit.capturing_property = Property::kStatus;
      } else if (type == xliff::kKeptStateProperty) {
        unit.capturing_property = Property::kKeptState;
      }
      // Starts the property with an empty buffer, so text from an earlier one cannot run into its
      // value.
      unit.property_text.clear();
      return;
    }
    if (local == "tuv") {
      std::optional<std::string> language = tuv_language(attributes);
      if (language) {
        // With no source locale in the header, the first language met becomes the source: tuvs
        // "en" then "de" make "en" the source and "de" a target. Otherwise a language differing
        // from the source is listed as a target, unless the caller asked for a particular one.
        if (!header_.source_locale) {
          set_source_locale(*language);
        } else if (!options_.target_language && !locale_equals(*language, reference_source())) {
          add_normalized_target_locale(*language);
        }
      } else {
        // Without a language the text cannot be assigned to a locale with certainty, so the unit
        // is handed on with its markup in every mode.
        unit.complex = true;
      }
      unit.tuv_language = std::move(language);
      return;
    }
    if (local == "seg") {
      const std::string_view reference = reference_source();
      const std::string_view language =
          unit.tuv_language ? std::string_view(*unit.tuv_language) : std::string_view();
      // The source is tested first, so a tuv in the source language is not taken as a target even
      // if the caller asked for that same language.
      if (locale_equals(language, reference)) {
        unit.capture = Capture::kSource;
        unit.has_source = true;
      } else if (options_.target_language) {
        if (locale_equals(language, *options_.target_language)) {
          unit.capture = Capture::kTarget;
          unit.has_target = true;
        } else {
          // With target "fr" asked for, the text of a "de" tuv is dropped here. With no target
          // asked for, a language other than the source is captured as a target.
          unit.capture = Capture::kNone;
        }
      } else {
        unit.capture = Capture::kTarget;
        unit.has_target = true;
      }
      return;
    }
  }
  // Inline markup inside captured text is never interpreted here; other elements carry
  // metadata that only full mode hands on.
  if (unit.capture != Capture::kNone || full()) unit.complex = true;
}

// Splits on whether a unit is open: outside one it closes the context opened by
// read_header_element and start_xliff2_unit, inside one it ends text capture and stores finished
// targets and properties.
void XmlRecordReader::end_element(std::string_view local) {
  const bool tmx = options_.format == Format::kTmx;
  if (!unit_) {
    if (tmx && header_property_ && local == header_property_->element) {
      HeaderProperty property = std::move(*header_property_);
      header_property_.reset();
      // An empty prop is kept with an empty value, while other empty header elements are dropped.
      // When two properties share a key, the later value replaces the earlier.
      if (property.is_prop || !property.text.empty()) {
        header_.extensions[property.key] = std::move(property.text);
      }
      return;
    }
    if (!tmx && xliff2_ && local == "note" && xliff2_note_) {
      const std::string text(text::trim_unicode_white_space(*xliff2_note_));
      xliff2_note_.reset();
      // A note of nothing but white space is dropped, so it neither adds an extension nor makes
      // the following segments complex.
      if (!text.empty()) xliff2_unit_notes_.push_back(text);
      return;
    }
    if (tmx && local == "header") {
      tmx_header_open_ = false;
    } else if (!tmx && local == "group" && !xliff_groups_.empty()) {
      // The stack is empty for XLIFF 2, whose groups are not pushed, hence the test before
      // popping.
      xliff_groups_.pop_back();
    } else if (!tmx && local == "file") {
      file_.reset();
    } else if (!tmx && xliff2_ && local == "unit") {
      xliff2_unit_open_ = false;
      xliff2_unit_id_.reset();
      xliff2_unit_notes_.clear();
      xliff2_note_.reset();
    }
    return;
  }
  PendingUnit& unit = *unit_;
  if (!tmx) {
    // Text between the source and the target, usually just line breaks and indentation, must not
    // be added to either.
    if (local == "source" || local == "target") unit.capture = Capture::kNone;
    return;
  }
  if (local == "seg") {
    unit.capture = Capture::kNone;
  } else if (local == "tuv") {
    unit.capture = Capture::kNone;
    if (!options_.target_language && unit.tuv_language &&
        !locale_equals(*unit.tuv_language, reference_source())) {
      // Without a requested target, the text of each tuv moves into the list when it closes, so
      // "de" and "fr" give two pairs in document order. With a requested target, or a tuv that has
      // no language, the text stays in unit.target.
      unit.target_pairs.emplace_back(*unit.tuv_language, std::move(unit.target));
      // A moved-from string has unspecified content; without this the next tuv could append to
      // leftovers.
      unit.target.clear();
    }
    unit.tuv_language.reset();
  } else if (local == "prop") {
    using Property = PendingUnit::Property;
    // The trimmed view points into property_text, so the buffer may be cleared only after the
    // value has been used.
    const std::string_view text = text::trim_unicode_white_space(unit.property_text);
    if (options_.mode != Mode::kText && unit.capturing_property == Property::kStatus) {
      unit.status = std::string(property_status_value(text));
    } else if (options_.mode != Mode::kText && unit.capturing_property == Property::kKeptState) {
      // Stored only when kept_state returns a value; other property text leaves the extensions
      // unchanged.
      if (std::optional<std::string> kept = xliff::kept_state(text))
        unit.extensions[std::string(xliff::kKeptStateExtension)] = std::move(*kept);
    }
    unit.capturing_property = Property::kNone;
    unit.property_text.clear();
  }
}

}  // namespace pavix::tmx_xliff
