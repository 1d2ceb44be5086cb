/*
 * Streams a PO catalogue as (id, Data) pairs. The first next() calls open(), which reads the
 * extractor's settings and opens the file; units are then read in batches with the interpreter
 * lock released and converted one by one by make_pair() with the lock held. Once a header is
 * known, publish_header() writes its values back to the extractor, before the unit of that call is
 * returned. A read error is kept in pending_ until the units read before it have gone out. The
 * end, a failure and close() lead to shut(), after which next() reports the end.
 */
#include "bindings/po_extraction/unit_stream.hpp"

#include "bindings/po_extraction/busy_guard.hpp"
#include "bindings/po_extraction/opened_catalogue.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/short_str_cache.hpp"
#include "pavix/py/text.hpp"
#include "po/plural_rule.hpp"

namespace nb = nanobind;

namespace pavix::po_extraction::binding {
namespace {

const ::pavix::py::ModuleAttribute& kData = ::pavix::py::model_class(::pavix::py::ModelClass::data);
const ::pavix::py::ModuleAttribute& kPlural =
    ::pavix::py::model_class(::pavix::py::ModelClass::plural);
const ::pavix::py::ModuleAttribute& kComment =
    ::pavix::py::model_class(::pavix::py::ModelClass::comment);
const ::pavix::py::ModuleAttribute& kMeta = ::pavix::py::model_class(::pavix::py::ModelClass::meta);
const ::pavix::py::ModuleAttribute& kStatus =
    ::pavix::py::model_class(::pavix::py::ModelClass::translation_status);
const ::pavix::py::ModuleAttribute& kCategory =
    ::pavix::py::model_class(::pavix::py::ModelClass::plural_category);

// Upper bound of one read. The lock is released once per batch rather than once per unit, so up to
// 256 calls of next() are served by one release.
constexpr std::size_t kBatchUnits = 256;

nb::object interned(const char* text) {
  PyObject* value = PyUnicode_InternFromString(text);
  if (!value) pavix::py::throw_pending();
  return nb::steal(value);
}

// An interned key made once and kept for the life of the process (never released, so nothing
// is freed after the interpreter has gone).
struct Key {
  // `value` is mutable because the keys are const statics filled at first use. There is no other
  // synchronization, so get() must be called with the interpreter lock held.
  const char* text;
  mutable PyObject* value = nullptr;
  nb::handle get() const {
    if (!value && !(value = PyUnicode_InternFromString(text))) pavix::py::throw_pending();
    return value;
  }
};

// The extension keys of units, looked up by their text.
nb::handle extension_key(const std::string& name) {
  static const Key kKeys[] = {{"po_entry_index"},  {"po_msgid"},     {"po_msgctxt"},
                              {"po_msgid_plural"}, {"references"},   {"flags"},
                              {"po_previous"},     {"gettext_index"}};
  for (const Key& key : kKeys)
    if (name == key.text) return key.get();
  // The list above is closed: a new extension name produced by the unit reader must be added to
  // it, or the first unit carrying that name ends the stream with this error.
  throw_error(ErrorCode::po_unit_extension_key_unknown);
}

nb::object small_text(std::string_view text) {
  return py::checked(py::short_str(text));
}

// Two mode names share target_as_source, and a name not listed here falls through to gettext, as
// does "auto" for a path that does not end in .pot.
ReadingMode reading_mode(std::string_view mode, std::string_view filepath) {
  if (mode == "source") return ReadingMode::source;
  if (mode == "target_as_source" || mode == "msgid_as_id") return ReadingMode::target_as_source;
  if (mode == "auto") {
    // As the constructor resolves it, for a mode assigned after construction.
    std::string lower(filepath.substr(filepath.size() < 4 ? 0 : filepath.size() - 4));
    // Folds ASCII letters only, which is enough for the comparison: "MESSAGES.POT" gives ".POT"
    // and then ".pot". A path shorter than four characters is taken whole and cannot match.
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (lower == ".pot") return ReadingMode::source;
  }
  return ReadingMode::gettext;
}

// The base language of a locale: "_" read as "-", the part before the first "-", lower-cased
// as str.lower() does it.
nb::object base_language(const std::string& locale) {
  std::string cut = locale;
  for (char& c : cut)
    if (c == '_') c = '-';
  // "pt_BR" has become "pt-BR" and is cut to "pt". Without a hyphen find() gives npos and the
  // whole text is kept, so "DE" ends as "de".
  cut = cut.substr(0, cut.find('-'));
  nb::str text = py::to_str(cut);
  return py::checked(PyObject_CallMethod(text.ptr(), "lower", nullptr));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

// An exception leaving a destructor would end the process, so a failure while closing is dropped
// here; close() lets it reach the caller.
UnitStream::~UnitStream() {
  try {
    shut();
  } catch (...) {
  }
}

void UnitStream::close() {
  BusyGuard guard(busy_, "PO unit stream");
  shut();
}

void UnitStream::shut() {
  if (closed_) return;
  // Set before anything that can fail, so a second call returns at once. The units are moved into
  // a local for the same reason: they are released even if their close() throws.
  closed_ = true;
  batch_.clear();
  pending_ = nullptr;
  std::unique_ptr<CatalogueUnits> units = std::move(units_);
  if (units) units->close();
}

// False before the first next() and again after shut(), since units_ is empty in both cases.
bool UnitStream::id_spilled() const {
  return units_ && units_->ids().spilled();
}

void UnitStream::open() {
  py::TextReader texts;
  nb::object filepath = extractor_.attr("filepath");
  const std::string path(texts.text(filepath));
  source_locale_ = std::string(texts.text(extractor_.attr("source_locale")));
  if (auto target = texts.optional_text(extractor_.attr("target_locale")))
    target_locale_ = std::string(*target);
  nb::object mode = extractor_.attr("mode");
  // Accepts an enum member, through its `value`, as well as a plain string.
  nb::object mode_value = nb::hasattr(mode, "value") ? nb::object(mode.attr("value")) : mode;
  const ReadingMode reading = reading_mode(texts.text(mode_value), path);
  reading_ = reading;

  // The classes are looked up once and kept in members, because make_pair() needs them for each
  // unit.
  data_ = py::current_value(kData);
  plural_ = py::current_value(kPlural);
  comment_ = py::current_value(kComment);
  meta_ = py::current_value(kMeta);
  nb::object status = py::current_value(kStatus);
  // make_pair() indexes this array with the numeric value of the unit's status, so the order has
  // to follow that enum.
  statuses_[0] = status.attr("NEW");
  statuses_[1] = status.attr("DRAFT");
  statuses_[2] = status.attr("TRANSLATED");
  nb::object category = py::current_value(kCategory);
  // The position is the numeric value of the plural category: value 2 selects "one" and value 6
  // selects "other". Reordering either side would mislabel plural forms without an error.
  static const char* const kCategoryValues[] = {"generic", "zero", "one",  "two",
                                                "few",     "many", "other"};
  for (int i = 0; i < 7; ++i) categories_[i] = category(kCategoryValues[i]);

  OpenedCatalogue opened = open_catalogue(filepath);
  // Has to be copied before the next statement moves the string away; publish_header() uses it
  // later.
  display_path_ = opened.display_path;
  units_ =
      std::make_unique<CatalogueUnits>(std::move(opened.source), std::move(opened.display_path),
                                       reading, source_locale_, target_locale_);
  // The callback owns a plain string and touches no Python object, so it can run while the
  // interpreter lock is released during a read.
  units_->reopen_with(
      [file_name = std::move(opened.file_name)] { return io::open_file_source(file_name); });
}

void UnitStream::publish_header() {
  const CatalogueHeader& header = *units_->header();
  // Set first, so the header is written back at most once per stream.
  header_published_ = true;
  nb::object extensions = extractor_.attr("extensions");
  if (!header.fields.empty())
    extensions[interned("po_metadata_json")] = py::to_str(header_fields_json(header.fields));
  if (header.target_locale != target_locale_)
    extractor_.attr("target_locale") = py::to_str(*header.target_locale);
  if (header.target_locale && !header.target_locale->empty())
    extractor_.attr("target_language") = base_language(*header.target_locale);
  if (!source_locale_.empty()) extractor_.attr("source_language") = base_language(source_locale_);
  const std::string* generator = header_field(header.fields, "X-Generator");
  // A catalogue without X-Generator sets an empty string, which replaces an earlier value on the
  // extractor.
  extractor_.attr("export_origin") = py::to_str(generator ? *generator : std::string());
  // The rule is kept for make_pair(), which adds it to the extensions of each plural form. In the
  // other reading modes plural_rule_ stays invalid and the key is left out.
  if (reading_ == ReadingMode::gettext) {
    if (const auto rule = po::carried_plural_rule(header.fields, display_path_))
      plural_rule_ = py::to_str(*rule);
  }
  if (!header.from_entry) return;
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"po_header_translator_comments", &header.translator_comments},
      {"po_header_extracted_comments", &header.extracted_comments},
      {"po_header_flags", &header.flags},
      {"po_header_previous", &header.previous},
  };
  // A list of several lines becomes one newline-separated string, and an empty list adds no key.
  for (const auto& [key, lines] : lists)
    if (!lines->empty()) extensions[interned(key)] = py::to_str(joined(*lines));
}

nb::object UnitStream::next() {
  if (closed_) return nb::object();
  BusyGuard guard(busy_, "PO unit stream");
  try {
    if (!units_) open();
    if (position_ == batch_.size()) {
      batch_.clear();
      position_ = 0;
      // Reached when the units read before a failure have gone out. If read() stores three units
      // and then throws, three calls return them and the fourth raises the error here.
      if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
      if (more_) {
        CatalogueUnits& units = *units_;
        py::run_released([&] {
          try {
            more_ = units.read(batch_, kBatchUnits);
          } catch (...) {
            // Catching inside the released section keeps what batch_ already holds deliverable;
            // more_ is cleared so that the failed reader is not asked again.
            more_ = false;
            pending_ = std::current_exception();
          }
        });
      }
      if (!header_published_ && units_->header()) publish_header();
      if (batch_.empty()) {
        // The read failed before storing a unit, so there is nothing to hand out first and the
        // error is raised in this same call.
        if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
        shut();
        return nb::object();
      }
    }
    return make_pair(batch_[position_++]);
  } catch (...) {
    // A second failure while closing is swallowed, so the caller sees the error that stopped the
    // stream.
    try {
      shut();
    } catch (...) {
    }
    throw;
  }
}

nb::object UnitStream::make_pair(PoUnit& unit) {
  static const Key kEntryKinds[] = {{"translator"}, {"extracted"}};
  static const Key kCommentKind{"po_comment_kind"};
  static const Key kGettextIndex{"gettext_index"};
  // A literal: its data ends in a NUL.
  static const Key kPluralRule{po::kPluralRuleExtension.data()};
  nb::list comments;
  for (auto& comment : unit.comments) {
    nb::dict extensions;
    extensions[kCommentKind.get()] = kEntryKinds[comment.extracted ? 1 : 0].get();
    nb::object key =
        comment.context_key ? nb::object(py::to_str(*comment.context_key)) : nb::none();
    static const py::KeywordNames kCommentNames{"context", "context_key", "extensions"};
    nb::str context = py::to_str(comment.text);
    comments.append(py::checked(py::call_by_keywords(
        comment_.ptr(), kCommentNames, {context.ptr(), key.ptr(), extensions.ptr()})));
  }
  nb::str source = py::to_str(unit.source);
  // Stays invalid for a unit without a plural, which the comparison in the loop below checks
  // before it touches unit.plural.
  nb::object variant;
  if (unit.plural) variant = py::to_str(unit.plural->variant);
  nb::dict extensions;
  for (const auto& [key, value] : unit.extensions) {
    // The msgid (or msgid_plural) is mostly the source too: one str serves both.
    nb::object text;
    // If the source is "Open" and an extension holds "Open" too, both refer to one Python string,
    // which saves an allocation per match.
    if (value == unit.source) {
      text = source;
    } else if (variant.is_valid() && value == unit.plural->variant) {
      text = variant;
    } else {
      text = py::to_str(value);
    }
    extensions[extension_key(key)] = text;
  }
  nb::object target = unit.target ? nb::object(py::to_str(*unit.target)) : nb::none();
  nb::object meta = meta_();
  nb::object status = statuses_[static_cast<int>(unit.status)];
  nb::object data;
  if (unit.plural) {
    nb::dict plural_extensions;
    plural_extensions[kGettextIndex.get()] = small_text(unit.plural->index);
    // The same string object is shared by the plural forms of the catalogue; it is converted once,
    // in publish_header().
    if (plural_rule_.is_valid()) plural_extensions[kPluralRule.get()] = plural_rule_;
    nb::object category =
        unit.plural->category ? categories_[static_cast<int>(*unit.plural->category)] : nb::none();
    static const py::KeywordNames kPluralNames{"variant", "category", "extensions"};
    nb::object plural = py::checked(py::call_by_keywords(
        plural_.ptr(), kPluralNames, {variant.ptr(), category.ptr(), plural_extensions.ptr()}));
    static const py::KeywordNames kNames{"source", "target",   "plural",    "meta",
                                         "status", "comments", "extensions"};
    data = py::checked(py::call_by_keywords(data_.ptr(), kNames,
                                            {source.ptr(), target.ptr(), plural.ptr(), meta.ptr(),
                                             status.ptr(), comments.ptr(), extensions.ptr()}));
  } else {
    // A separate name list without "plural": the argument is left out rather than passed as None,
    // so the class applies its own default.
    static const py::KeywordNames kNames{"source", "target",   "meta",
                                         "status", "comments", "extensions"};
    data = py::checked(py::call_by_keywords(
        data_.ptr(), kNames,
        {source.ptr(), target.ptr(), meta.ptr(), status.ptr(), comments.ptr(), extensions.ptr()}));
  }
  // Most ids are the msgid, which is mostly the source.
  nb::object id = unit.id == unit.source ? nb::object(source) : nb::object(py::to_str(unit.id));
  return nb::make_tuple(id, data);
}

}  // namespace pavix::po_extraction::binding
