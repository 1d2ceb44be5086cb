#include "interchange_materialize.hpp"

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/parsed_unit_record.hpp"
#include "conversion/reader_header_mapping.hpp"
#include "file_work.hpp"
#include "gettext_plural_forms.hpp"
#include "interchange_error.hpp"
#include "pavix/common/ahead_worker.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/progress_bar.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/unit_map.hpp"
#include "pavix/text/display_quoted.hpp"
#include "po/plural_rule.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/unit_placeholder_projector.hpp"
#include "record_binding/worker_deferred.hpp"
#include "record_units.hpp"
#include "tmx_xliff/record_reader.hpp"
#include "unit/packed_batch_codes.hpp"
#include "xliff/po_header_notes.hpp"

namespace nb = nanobind;

namespace pavix::nativeformat {
namespace {

namespace cv = conversion;
using py::Ref;
using tmx_xliff::Format;
using tmx_xliff::Mode;

// Records a batch reads, makes into units, projects and makes the deferred values of, one
// step after the other: few enough that its units are still in the processor's caches at the
// later steps.
constexpr std::size_t kBatchRecords = 512;

// A unit that may be a form of a gettext plural message, linked on the caller's thread in
// unit order once its batch is read (the forms' table holds interpreter objects once a root
// is built): a simple record's unit, or one the full unit parser read.
struct PluralStep {
  std::size_t unit = 0;
  std::optional<PluralFormCandidate> simple;
  cv::PluralLink markup;
};

// One batch of the file as the reading thread makes it.
struct UnitBatch {
  std::vector<std::string> ids;
  std::vector<unit::UnitRecord> units;
  unit::PackedBatchCodes codes;  // the units' codes, packed as projected
  WorkerDeferred made;           // the units' deferred values, made by the worker
  std::vector<PluralStep> plural;
  std::exception_ptr read_error;  // the reader's, raised before any unit of the batch
  std::string read_error_location;
  bool end = false;              // no record was left
  bool declined = false;         // a complex unit no record holds
  bool several_targets = false;  // the header as read so far names several target languages
  // The first unit that failed: its markup (the units before it are built) or its projection
  // (nothing of the batch is built), the id of the unit it was projecting when known.
  std::exception_ptr markup_error;
  std::exception_ptr projection_error;
  std::string projection_error_unit;
};

// Reads the batches of one file in order, on one thread at a time, without the lock.
class BatchReader {
 public:
  BatchReader(tmx_xliff::XmlRecordReader& reader, const tmx_xliff::ReaderOptions& options,
              const RecordUnitRules& rules, RecordProjection& placeholders)
      : reader_(reader),
        complex_units_(options, reader.header(), rules.domain.value_or("")),
        rules_(rules),
        placeholders_(placeholders),
        xliff_(options.format == Format::kXliff) {}

  // The next batch. After a unit failed (`after_failure`) the rest of the file is read only for
  // what it says of the file: no unit is made. The units are projected when `project` (the
  // projection prepared by then).
  UnitBatch read(bool after_failure, bool project) {
    UnitBatch batch;
    tmx_xliff::RecordBatch records = reader_.read_batch(kBatchRecords);
    if (records.error) {
      batch.read_error = records.error;
      batch.read_error_location = std::move(records.error_location);
      return batch;
    }
    batch.end = records.records.empty();
    if (batch.end || after_failure) {
      batch.several_targets = several_targets();
      return batch;
    }
    // A unit complex only for its restype is built with the simple ones, with that restype;
    // every other complex unit is read by the full unit parser. A unit whose markup fails ends
    // the batch before it.
    std::vector<std::optional<cv::ComplexUnit>> complex(records.records.size());
    std::size_t usable = records.records.size();
    for (std::size_t i = 0; i < records.records.size(); ++i) {
      auto& record = records.records[i];
      if (!record.is_complex || record.restype) continue;
      try {
        std::string unit_id = std::move(record.unit_id);
        complex[i] = complex_units_.read(std::move(record));
        record.unit_id = std::move(unit_id);
      } catch (...) {
        batch.markup_error = std::current_exception();
        usable = i;
        break;
      }
      if (!complex[i]) {
        batch.declined = true;
        return batch;
      }
    }
    batch.several_targets = several_targets();
    if (batch.several_targets) return batch;
    batch.ids.reserve(usable);
    batch.units.reserve(usable);
    for (std::size_t i = 0; i < usable; ++i) {
      auto& record = records.records[i];
      batch.ids.push_back(record.unit_id);
      if (complex[i]) {
        cv::ComplexUnit& unit = *complex[i];
        if (unit.plural.kind != cv::PluralLink::Kind::kNone)
          batch.plural.push_back({batch.units.size(), std::nullopt, std::move(unit.plural)});
        batch.units.push_back(std::move(unit.unit));
        continue;
      }
      if (std::optional<PluralFormCandidate> form =
              append_unlinked_record_unit(std::move(record), rules_, batch.units))
        batch.plural.push_back({batch.units.size() - 1, std::move(form), {}});
    }
    if (project) project_units(batch);
    return batch;
  }

  // Projects the batch's units in order, packing their codes; a failure is kept in the batch
  // with the unit it stopped at.
  void project_units(UnitBatch& batch) {
    batch.codes.clear();
    if (!placeholders_.active()) return;
    std::size_t reached = 0;
    try {
      for (unit::UnitRecord& unit : batch.units) {
        ++reached;
        batch.codes.open_unit();
        placeholders_.project_one(unit, batch.codes);
      }
    } catch (...) {
      batch.projection_error = std::current_exception();
      batch.projection_error_unit = batch.ids[reached - 1];
    }
  }

  // Whether the header as read so far names several target languages (XLIFF only).
  bool several_targets() const { return xliff_ && reader_.header().target_locales.size() > 1; }

 private:
  tmx_xliff::XmlRecordReader& reader_;
  // Units the full unit parser reads, with the languages known when the file was opened.
  cv::ComplexUnitReader complex_units_;
  const RecordUnitRules& rules_;
  RecordProjection& placeholders_;
  bool xliff_;
};

// Makes the deferred values of the batch's units (see WorkerDeferred), without the lock, but
// for the units whose plural forms the caller links, which may change their records.
void make_deferred(UnitBatch& batch, TextDecoding decoding) {
  std::vector<bool> linked(batch.units.size());
  for (const PluralStep& step : batch.plural) linked[step.unit] = true;
  try {
    for (std::size_t i = 0; i < batch.units.size(); ++i) {
      if (linked[i])
        batch.made.skip();
      else
        batch.made.add(decoding, batch.units[i], batch.codes.tags(i));
    }
  } catch (const std::bad_alloc&) {
    batch.made.clear();  // the record builder makes them, and meets the shortage itself
  }
}

// The batches after the first, each read on the one worker of the call while the caller builds
// the batch before it, its units' deferred values made there too (decoded later keeping lone
// surrogates as `decoding` says). Waits, without the lock, for a batch still being read
// when the call ends early (a declined file, a failure): the reader and everything the worker
// uses are locals of the call.
class ReadAhead {
 public:
  ReadAhead(BatchReader& reader, TextDecoding decoding) : worker_(Read{&reader, decoding}) {
    ready_deferred_bytes();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() {
    if (worker_.started()) py::run_released([&] { worker_.wait(); });
  }
  // The next batch, read and projected ahead (see BatchReader::read).
  void start(bool after_failure) { worker_.start(after_failure); }
  UnitBatch take() {
    return py::run_released([&] { return worker_.take(); });
  }

 private:
  struct Read {
    BatchReader* reader;
    TextDecoding decoding;
    UnitBatch operator()(bool after_failure) const {
      UnitBatch batch = reader->read(after_failure, true);
      if (!batch.projection_error) make_deferred(batch, decoding);
      return batch;
    }
  };
  AheadWorker<UnitBatch, bool, Read> worker_;
};

// Links the batch's plural forms in unit order, as the units would have been linked while
// they were read: linking reads the sources as read and changes no text the projection reads.
void link_plural_forms(UnitBatch& batch, GettextPluralForms& plural_forms) {
  for (PluralStep& step : batch.plural) {
    if (step.simple) {
      plural_forms.assign(step.simple->unit_id, step.simple->group, step.simple->source,
                          batch.units, step.unit);
      continue;
    }
    const cv::PluralLink& link = step.markup;
    if (link.kind == cv::PluralLink::Kind::kMarkupForm) {
      plural_forms.assign_markup_form(link.base, link.index, link.msgid, batch.units, step.unit);
    } else {
      plural_forms.link_entry(link.base, link.index, link.msgid, link.msgid_plural, batch.units,
                              step.unit);
    }
  }
}

// The Plural-Forms of the catalogue a file was made from: its header's metadata, which a TMX
// file's header holds as a property and an XLIFF file's header as a note the reader passes
// over (read here on its own; a header it cannot read gives none, the read says why).
std::optional<std::string> catalogue_plural_rule(const std::string& file, bool xliff,
                                                 const tmx_xliff::ReaderHeader& header) {
  if (!xliff) {
    const auto metadata = header.extensions.find("property.x_po_metadata_json");
    if (metadata == header.extensions.end()) return std::nullopt;
    return po::carried_plural_rule_of_metadata(metadata->second);
  }
  std::vector<std::pair<std::string, std::string>> notes;
  try {
    notes = run_file_work([&] { return xliff::read_po_header_notes(file); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (const auto& [key, value] : notes) {
    if (key == "po_metadata_json") return po::carried_plural_rule_of_metadata(value);
  }
  return std::nullopt;
}

}  // namespace

nb::object materialize_interchange(nb::handle path, nb::handle format_name,
                                   nb::handle source_language, nb::handle target_language,
                                   nb::handle domain, nb::handle mode, nb::handle projection,
                                   nb::handle bar) {
  RecordProjection placeholders(projection);
  tmx_xliff::ReaderOptions options;
  const std::string file = text_argument(path, "path: str");
  const std::string format = text_argument(format_name, "format_name: str");
  options.source_language = optional_text_argument(source_language, "source_language: str");
  options.target_language = optional_text_argument(target_language, "target_language: str");
  const std::optional<std::string> unit_domain = optional_text_argument(domain, "domain: str");
  const std::string mode_name = text_argument(mode, "mode: str");
  if (format == "tmx") {
    options.format = Format::kTmx;
  } else if (format == "xliff") {
    options.format = Format::kXliff;
  } else {
    throw_error(ErrorCode::interchange_format_unknown, text::display_quoted(format));
  }
  if (mode_name == "full") {
    options.mode = Mode::kFull;
  } else if (mode_name == "text") {
    options.mode = Mode::kText;
  } else if (mode_name == "text_status") {
    options.mode = Mode::kTextStatus;
  } else {
    throw_error(ErrorCode::reading_mode_unknown, text::display_quoted(mode_name));
  }
  const bool xliff = options.format == Format::kXliff;
  const RecordUnitRules rules{xliff, options.mode != Mode::kText, options.mode == Mode::kFull,
                              unit_domain};
  const tmx_xliff::ReaderOptions reader_options = options;
  std::unique_ptr<tmx_xliff::XmlRecordReader> reader_object =
      run_file_work([&] { return tmx_xliff::XmlRecordReader::open(file, std::move(options)); });
  BatchReader reader(*reader_object, reader_options, rules, placeholders);
  const DataModelClasses classes = load_data_classes();
  Ref data(py::new_unit_map());
  if (!data) py::throw_pending();
  // The first failure of a unit (its markup or its placeholder step): raised once the whole
  // file is known to be one this function handles, so that a declined file fails on the
  // caller's own road.
  std::exception_ptr unit_failure;
  std::string unit_failure_id;
  GettextPluralForms plural_forms;
  plural_forms.carry_rule(catalogue_plural_rule(file, xliff, reader_object->header()));
  std::vector<Ref> built;
  // Declared after everything the worker uses, so that it waits for the worker first.
  ReadAhead ahead(reader, classes.decoding());
  // The first batch is read here and projected with the lock at hand, where the projection is
  // prepared (a bad syntaxes argument is that batch's failure).
  UnitBatch current = py::run_released([&] { return reader.read(false, false); });
  if (!current.read_error && !current.end && !current.declined && !current.several_targets) {
    try {
      placeholders.prepare();
    } catch (...) {
      current.projection_error = std::current_exception();
    }
    if (!current.projection_error) py::run_released([&] { reader.project_units(current); });
  }
  while (true) {
    if (current.read_error) {
      if (unit_failure) break;  // an earlier unit's failure comes first
      raise_interchange_error(current.read_error, file, current.read_error_location);
    }
    if (current.end) break;
    if (current.declined || current.several_targets) return nb::none();
    const bool build = !unit_failure && !current.projection_error;
    if (!unit_failure && current.projection_error) {
      unit_failure = current.projection_error;
      unit_failure_id = current.projection_error_unit;
    }
    const bool after_failure = unit_failure || current.markup_error;
    ahead.start(after_failure);
    if (build) {
      link_plural_forms(current, plural_forms);
      built.clear();
      for (std::size_t i = 0; i < current.units.size(); ++i) {
        const std::string& id = current.ids[i];
        Ref key(PyUnicode_FromStringAndSize(id.data(), static_cast<Py_ssize_t>(id.size())));
        if (!key) py::throw_pending();
        Ref object(build_data_object(classes, current.units[i],
                                     PackedUnitCodes(&current.codes, i, &current.made)));
        if (PyDict_SetItem(data.get(), key.get(), object.get()) < 0) py::throw_pending();
        built.push_back(std::move(object));
      }
      plural_forms.batch_built(built);
      py::advance_progress_bar(bar, current.units.size());
      py::handle_signals();
      unit_failure = current.markup_error;  // raised bare, as the unit readers raise it
    }
    current = ahead.take();
  }
  if (reader.several_targets()) return nb::none();
  if (unit_failure) {
    // Tags are rendered after the build, in the caller: a unit before the failing one may
    // fail there first, as a pass over the units would report it. Such a file is left to
    // the caller's own road.
    if (placeholders.include_tags()) return nb::none();
    if (unit_failure_id.empty()) std::rethrow_exception(unit_failure);
    raise_interchange_error(unit_failure, file,
                            "in translation unit " + text::display_quoted(unit_failure_id));
  }
  unit::DocumentHeader header = cv::document_header_of(reader_object->header());
  if (xliff) {
    // The PO header notes of a catalogue-made file, where the reader's header says nothing.
    const auto notes = run_file_work([&] { return xliff::read_po_header_notes(file); });
    cv::add_absent_extensions(header, notes);
  } else {
    cv::add_po_header_aliases(header);
  }
  Ref document(build_document_object(classes, header, data.get()));
  return nb::steal(document.release());
}

}  // namespace pavix::nativeformat
