// The event loop, batches and fragments of the record reader; the meaning of elements and
// attributes is in unit_rules.cpp.
#include "tmx_xliff/record_reader.hpp"

#include <limits>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/display_quoted.hpp"
#include "pavix/text/xml_escape.hpp"
#include "tmx_xliff/limits.hpp"
#include "tmx_xliff/vocabulary.hpp"
#include "xml/byte_source.hpp"
#include "xml/characters.hpp"
#include "xml/encoding.hpp"
#include "xml/errors.hpp"
#include "xml/limits.hpp"
#include "xml/markup.hpp"
#include "xml/references.hpp"

namespace pavix::tmx_xliff {
namespace {

// Clamps to the largest value instead of wrapping, since a wrapped sum would look small and slip
// under the batch budget.
std::size_t saturating_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

// Only XML's own four white space characters count, so a no-break space is content; the empty text
// passes.
bool is_xml_space_only(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// A namespace value inside the double quotes of the wrapper: the characters that would end or
// break the attribute are written as references.
void append_attribute_escaped(std::string& out, std::string_view value) {
  text::append_xml_escaped<text::kEscapeDoubleQuote>(out, value);
}

// Callers must have ruled out kNone, because any kind not tested here is reported as a forbidden
// character. `position` is where `raw` begins in the input and matters only for the "]]>" fault.
[[noreturn]] void throw_text_fault(const xml::TextFault& fault, std::string_view raw,
                                   const char* what, const char* label, std::uint64_t position) {
  if (fault.kind == xml::TextFault::kInvalidUtf8) {
    throw_error(ErrorCode::xml_undecodable, what, xml::utf8_fault_reason(raw, fault));
  }
  if (fault.kind == xml::TextFault::kCdataEnd) {
    throw xml::SyntaxError("the sequence ']]>' is not permitted in text", position + fault.offset);
  }
  xml::throw_forbidden_character(label, fault.code_point);
}

}  // namespace

XmlRecordReader::XmlRecordReader(std::unique_ptr<xml::ByteSource> raw, ReaderOptions options)
    : options_(std::move(options)) {
  xml::DecodedInput input = xml::decode_input(std::move(raw));
  encoding_ = std::move(input.encoding);
  tokenizer_ = std::make_unique<xml::Tokenizer>(std::move(input.source));
}

XmlRecordReader::~XmlRecordReader() = default;

std::unique_ptr<XmlRecordReader> XmlRecordReader::open(const std::string& path,
                                                       ReaderOptions options) {
  // start() already reads up to the first unit, so a broken header or a missing root element
  // throws from here and not from the first batch.
  std::unique_ptr<XmlRecordReader> reader(
      new XmlRecordReader(xml::open_file_source(path), std::move(options)));
  reader->source_path_ = path;
  reader->start();
  return reader;
}

std::unique_ptr<XmlRecordReader> XmlRecordReader::open_bytes(std::string_view bytes,
                                                             ReaderOptions options) {
  std::unique_ptr<XmlRecordReader> reader(
      new XmlRecordReader(xml::memory_source(bytes), std::move(options)));
  reader->start();
  return reader;
}

// Brings the requested languages to their normalized form before they enter the header, then
// consumes events until a unit is open, one is complete, or the input ends. What the document says
// ahead of its first unit is thus known before any batch is asked for.
void XmlRecordReader::start() {
  if (options_.source_language) {
    options_.source_language = normalize_locale_code(*options_.source_language);
  }
  if (options_.target_language) {
    options_.target_language = normalize_locale_code(*options_.target_language);
  }
  const bool tmx = options_.format == Format::kTmx;
  // False only for TMX with both languages given; the "input_format" entry is then left out as
  // well.
  read_header_metadata_ = !(tmx && options_.source_language && options_.target_language);
  if (read_header_metadata_) header_.extensions["input_format"] = tmx ? "tmx" : "xliff";
  if (options_.source_language) set_source_locale(*options_.source_language);
  if (options_.target_language) add_target_locale(*options_.target_language);
  // Read up to the first unit. A unit that is complete already (an empty element) is kept for
  // the first batch rather than dropped.
  std::vector<NativeXmlRecord> completed;
  // A unit whose start tag has been read stays pending in unit_ and the first read_batch carries
  // on inside it. An empty unit is finished within one event and leaves unit_ unset, so the return
  // value has to stop the loop.
  while (!unit_ && !end_of_input_) {
    if (process_event(completed)) {
      held_back_ = std::move(completed.back());
      break;
    }
  }
  // on_end_of_input accepts an input without any element, so that case is refused here.
  if (!inside_root_) throw_error(ErrorCode::xml_root_element_missing);
  tokenizer_->shrink_buffer();
}

// A rough cost, not a measurement: 200 per record, 48 per target or extension, plus the text
// lengths. An id of 5 bytes, a source of 10, an empty status and one extension of 4 and 6 bytes
// give 200 + 5 + 10 + 48 + 10 = 273.
std::size_t XmlRecordReader::estimate_size(const NativeXmlRecord& record) {
  std::size_t total = 200;
  total = saturating_add(total, record.unit_id.size());
  total = saturating_add(total, record.source.size());
  total = saturating_add(total, record.status.size());
  if (record.target) total = saturating_add(total, record.target->size());
  if (record.fragment) total = saturating_add(total, record.fragment->size());
  total = saturating_add(total, 48 * record.targets.size());
  total = saturating_add(total, 48 * record.extensions.size());
  for (const auto& [locale, text] : record.targets) {
    total = saturating_add(total, saturating_add(locale.size(), text.size()));
  }
  for (const auto& [key, value] : record.extensions) {
    total = saturating_add(total, saturating_add(key.size(), value.size()));
  }
  return total;
}

// A failure while reading is stored in the batch, not thrown, and the records completed before it
// are still handed out. The reader is then finished: each later call returns no records and the
// "stopped" error.
RecordBatch XmlRecordReader::read_batch(std::size_t batch_size) {
  RecordBatch batch;
  if (failed_) {
    batch.error = std::make_exception_ptr(table_error<RuntimeError>(ErrorCode::xml_reader_stopped));
    return batch;
  }
  batch.records.reserve(std::min(batch_size, kBatchReserve));
  std::size_t total = 0;
  std::vector<NativeXmlRecord>& records = batch.records;
  try {
    while (records.size() < batch_size) {
      // The held-back record precedes everything still unread, so it goes first to keep file
      // order.
      if (held_back_) {
        records.push_back(std::move(*held_back_));
        held_back_.reset();
      } else {
        bool completed = false;
        while (!completed && !end_of_input_) completed = process_event(records);
        // process_event returns true exactly when it has appended a record, so records.back()
        // below is the new one; leaving the inner loop without one means the input has ended.
        if (!completed) break;
      }
      const std::size_t estimate = estimate_size(records.back());
      // The first record is taken whatever its size, or a huge one could never be delivered. After
      // it, estimates of 10000000 and 7000000 add up to 17000000, over the budget of 16777216, so
      // the second waits for the next batch.
      if (records.size() > 1 && saturating_add(total, estimate) > kBatchByteBudget) {
        held_back_ = std::move(records.back());
        records.pop_back();
        break;
      }
      total = saturating_add(total, estimate);
      // A total of exactly the budget passes the test above and ends the batch here.
      if (total > kBatchByteBudget - 1) break;
    }
  } catch (...) {
    batch.error = std::current_exception();
    // Must come before unit_.reset(), since the location names the unit being read.
    batch.error_location = failure_location();
    failed_ = true;
    unit_.reset();
    held_back_.reset();
  }
  if (!failed_) tokenizer_->shrink_buffer();
  // A batch that showed the file's second language beside the source hands out no unit whose
  // `target` repeats its only target: a stream's document names its locales by the first
  // batch it reads, and one of several locales has no units of its own with a `target`.
  if (options_.format == Format::kTmx && !options_.target_language &&
      header_.target_locales.size() > 1) {
    for (NativeXmlRecord& record : records)
      if (!record.targets.empty()) record.target.reset();
  }
  // The input may be used up while a record still waits in held_back_; the caller must then ask
  // for one more batch.
  batch.end_of_input = end_of_input_ && !held_back_;
  return batch;
}

bool XmlRecordReader::process_event(std::vector<NativeXmlRecord>& out) {
  const xml::Event& event = tokenizer_->next();
  // Saved before dispatch so that failure_location can point at the event that failed. If next()
  // itself throws, the position is still that of the event before.
  event_begin_ = event.begin;
  return dispatch_event(event, out);
}

std::string XmlRecordReader::failure_location() const {
  std::string where = "at byte " + std::to_string(event_begin_);
  if (unit_ && !unit_->unit_id.empty()) {
    where += ", in translation unit " + text::display_quoted(unit_->unit_id);
  }
  return where;
}

// Returns true only when a record was appended to `out`, which only start, empty and end tags can
// bring about.
bool XmlRecordReader::dispatch_event(const xml::Event& event, std::vector<NativeXmlRecord>& out) {
  switch (event.kind) {
    case xml::EventKind::kStartTag:
      return on_tag(event, false, out);
    case xml::EventKind::kEmptyTag:
      return on_tag(event, true, out);
    case xml::EventKind::kEndTag:
      return on_end_tag(event, out);
    case xml::EventKind::kText:
      on_text(event);
      break;
    case xml::EventKind::kCData:
      on_cdata(event);
      break;
    case xml::EventKind::kComment:
      if (options_.strict_markup) check_markup_text(event.content, "XML comment", "XML comment");
      if (!inside_root_ || root_closed_) first_token_ = false;
      break;
    case xml::EventKind::kDeclaration:
      // A declaration is accepted only as the very first token: a comment, an instruction, a
      // doctype, a tag or even white space before the root clears first_token_. A second
      // declaration is refused through declaration_seen_.
      if ((inside_root_ && !root_closed_) || declaration_seen_ || !first_token_) {
        throw_error(ErrorCode::xml_declaration_misplaced);
      }
      declaration_seen_ = true;
      first_token_ = false;
      break;
    case xml::EventKind::kProcessingInstruction:
      if (options_.strict_markup) {
        check_markup_text(event.name, "XML processing instruction", "XML processing instruction");
        check_markup_text(event.content, "XML processing instruction",
                          "XML processing instruction");
      }
      if (!inside_root_ || root_closed_) first_token_ = false;
      break;
    case xml::EventKind::kDoctype:
      // inside_root_ stays set after the root has closed, so this refuses a doctype behind the
      // root as well as one within it.
      if (inside_root_ || doctype_seen_) {
        throw_error(ErrorCode::xml_doctype_misplaced);
      }
      if (options_.strict_markup) check_markup_text(event.content, "XML doctype", "XML doctype");
      doctype_seen_ = true;
      first_token_ = false;
      break;
    case xml::EventKind::kReference:
      on_reference(event);
      break;
    case xml::EventKind::kEndOfInput:
      on_end_of_input();
      break;
  }
  return false;
}

void XmlRecordReader::check_markup_text(std::string_view content, const char* what,
                                        const char* label) {
  const xml::TextFault fault = xml::check_xml10_text(content);
  if (fault.kind != xml::TextFault::kNone) throw_text_fault(fault, content, what, label, 0);
}

bool XmlRecordReader::on_tag(const xml::Event& event, bool empty,
                             std::vector<NativeXmlRecord>& out) {
  if (root_closed_) throw_error(ErrorCode::xml_element_after_root);
  if (options_.strict_markup) xml::check_element_markup(event);
  first_token_ = false;
  const std::string_view local = xml::local_name(event.name);
  const std::vector<xml::Attribute>& attributes = *event.attributes;
  // Taken before the branches below, one of which opens a unit: the unit's own tag still enters a
  // namespace scope, while the elements inside the unit enter none.
  const bool entered_scope = !unit_;
  if (entered_scope) {
    namespaces_.enter(attributes);
    // The depth before the increment, which is the value on_end_tag has after its decrement for
    // the same element.
    scope_depths_.push_back(depth_);
  }
  bool is_root = false;
  bool starts_unit = false;
  if (!inside_root_) {
    check_root_element(local, attributes);
    is_root = true;
  } else if (!unit_ && xliff2_ && local == "unit") {
    // Not counted as the start of a record: starts_unit stays false, so an empty one is closed
    // through end_element.
    start_xliff2_unit(attributes);
  } else if (unit_) {
    start_element_in_unit(local, attributes);
  } else if (local == unit_element()) {
    unit_start_ = event.begin;
    // Keeps the raw bytes from the first byte of the start tag on, because whether the unit is
    // complex, and needs them for its fragment, is known only at its end.
    tokenizer_->retain_from(event.begin, kMaxComplexUnitBytes);
    start_unit_record(attributes);
    starts_unit = true;
  } else {
    read_header_element(local, attributes);
  }
  if (!empty) {
    ++depth_;
    return false;
  }
  // An empty element gets no end tag event, so its closing work is done here, and depth_ is left
  // alone.
  bool completed = false;
  if (is_root) {
    root_closed_ = true;
  } else if (starts_unit) {
    finish_unit_record(event.end, out);
    completed = true;
  } else {
    end_element(local);
  }
  // Left only now because finish_unit_record may build the fragment head from the namespaces in
  // scope, those declared on the unit's own tag included.
  if (entered_scope) {
    namespaces_.leave();
    scope_depths_.pop_back();
  }
  return completed;
}

bool XmlRecordReader::on_end_tag(const xml::Event& event, std::vector<NativeXmlRecord>& out) {
  if (depth_ == 0 || root_closed_) {
    throw_error(ErrorCode::xml_unexpected_closing_element);
  }
  // Lowered first, so that reaching 0 means the root itself has closed, and so that the scope test
  // below compares equal depths.
  --depth_;
  if (depth_ == 0) root_closed_ = true;
  const std::string_view local = xml::local_name(event.name);
  bool completed = false;
  if (unit_ && local == unit_element()) {
    finish_unit_record(event.end, out);
    completed = true;
  } else {
    end_element(local);
  }
  // Only an element that entered a scope leaves one. With root, body and unit entered at depths 0,
  // 1 and 2, closing a child of the unit gives depth 3 and no match, and closing the unit gives 2
  // and does.
  if (!scope_depths_.empty() && scope_depths_.back() == depth_) {
    namespaces_.leave();
    scope_depths_.pop_back();
  }
  return completed;
}

// Tested before appending, so the sink is not grown past the limit; reaching it exactly is
// allowed. The limit covers the whole collected text, not one piece, since text, CDATA and
// references can feed the same sink.
void XmlRecordReader::append_to(std::string& sink, std::string_view piece) {
  if (sink.size() + piece.size() > xml::kMaxTextBytes) {
    throw_error(ErrorCode::xml_text_too_long, xml::kMaxTextBytes);
  }
  sink.append(piece);
}

void XmlRecordReader::on_text(const xml::Event& event) {
  // Indentation between the elements of a unit or of the document: nothing takes it and white
  // space holds nothing to check.
  if (event.white_space && inside_root_ && !root_closed_ && !xliff2_note_ && !header_property_ &&
      (!unit_ || (unit_->capture == Capture::kNone &&
                  unit_->capturing_property == PendingUnit::Property::kNone))) {
    return;
  }
  const bool in_open_root = inside_root_ && !root_closed_;
  std::string* sink = in_open_root ? character_sink() : nullptr;
  if (sink) {
    // append_to is certain to throw here; calling it keeps the error in one place and stops an
    // oversized text before it is copied.
    if (sink->size() + event.content.size() > xml::kMaxTextBytes) append_to(*sink, event.content);
    const xml::TextFault fault = xml::append_character_data(*sink, event.content, true);
    if (fault.kind != xml::TextFault::kNone) {
      throw_text_fault(fault, event.content, "XML text", "XML text", event.begin);
    }
    return;
  }
  // Indentation between elements: white space holds nothing to check.
  if (is_xml_space_only(event.content)) {
    // White space ahead of the root still takes the first place, so a declaration after it is
    // refused.
    if (!inside_root_) first_token_ = false;
    return;
  }
  // Text inside the root that no sink takes is dropped, but only after its characters have been
  // checked.
  const xml::TextFault fault = xml::check_character_data(event.content, true);
  if (fault.kind != xml::TextFault::kNone) {
    throw_text_fault(fault, event.content, "XML text", "XML text", event.begin);
  }
  if (in_open_root) return;
  if (!is_xml_space_only(event.content)) {
    throw_error(ErrorCode::xml_text_outside_root);
  }
  if (!inside_root_) first_token_ = false;
}

void XmlRecordReader::on_cdata(const xml::Event& event) {
  // Unlike text, a CDATA section outside the root is refused even when it is empty or blank.
  if (!inside_root_ || root_closed_) {
    throw_error(ErrorCode::xml_cdata_outside_root);
  }
  std::string* sink = character_sink();
  const xml::TextFault fault = sink ? xml::append_character_data(*sink, event.content, false)
                                    : xml::check_character_data(event.content, false);
  if (fault.kind != xml::TextFault::kNone) {
    throw_text_fault(fault, event.content, "XML CDATA", "XML CDATA", event.begin);
  }
  // The size is looked at after the append in this case; the empty piece makes append_to do
  // nothing but raise the error.
  if (sink && sink->size() > xml::kMaxTextBytes) append_to(*sink, {});
}

void XmlRecordReader::on_reference(const xml::Event& event) {
  if (!inside_root_ || root_closed_) {
    throw_error(ErrorCode::xml_reference_outside_root);
  }
  // Resolved and checked even where no sink takes the character, so a forbidden one fails in
  // ignored text too.
  const std::string character = xml::resolve_entity_reference(event.name);
  if (const xml::TextFault fault = xml::check_xml10_text(character);
      fault.kind == xml::TextFault::kForbiddenCharacter) {
    xml::throw_forbidden_character("XML character reference", fault.code_point);
  }
  if (std::string* sink = character_sink()) append_to(*sink, character);
}

void XmlRecordReader::on_end_of_input() {
  // Tested before the root, which is open as well at this point, so that the more precise error is
  // the one reported.
  if (unit_) throw_error(ErrorCode::xml_ended_inside_unit);
  if ((inside_root_ && !root_closed_) || depth_ > 0) {
    throw_error(ErrorCode::xml_ended_inside_root);
  }
  end_of_input_ = true;
}

// Where character data goes now, or null when it is to be dropped. An open note comes before a
// header property and that before the unit; within a unit, a property gets text only while neither
// source nor target is captured. The pointer leads into the reader's state, so it must not be kept
// across events.
std::string* XmlRecordReader::character_sink() {
  if (xliff2_note_) return &*xliff2_note_;
  if (header_property_) return &header_property_->text;
  if (unit_) {
    switch (unit_->capture) {
      case Capture::kSource:
        return &unit_->source;
      case Capture::kTarget:
        return &unit_->target;
      case Capture::kNone:
        if (unit_->capturing_property != PendingUnit::Property::kNone) return &unit_->property_text;
        return nullptr;
    }
  }
  return nullptr;
}

const std::string& XmlRecordReader::fragment_head() {
  // The head is rebuilt only when the namespace scope has changed since the last one. It repeats
  // the declarations in scope because the unit's raw bytes may use prefixes declared on elements
  // around it.
  if (!fragment_head_made_ || fragment_head_scope_ != namespaces_.generation()) {
    fragment_head_ = "<pavix-fragment";
    for (const auto& [name, value] : namespaces_.in_scope()) {
      fragment_head_ += ' ';
      fragment_head_ += name;
      fragment_head_ += "=\"";
      append_attribute_escaped(fragment_head_, value);
      fragment_head_ += '"';
    }
    fragment_head_ += '>';
    fragment_head_scope_ = namespaces_.generation();
    fragment_head_made_ = true;
  }
  return fragment_head_;
}

// Turns the pending unit into a record at the end of `out`. The range, length and id steps come
// before emplace_back, so a throw there leaves no half-filled record in the batch.
void XmlRecordReader::finish_unit_record(std::uint64_t unit_end,
                                         std::vector<NativeXmlRecord>& out) {
  PendingUnit& unit = *unit_;
  std::optional<std::string> fragment;
  const bool complex = unit.complex || unit.restype.has_value();
  if (complex) {
    // Keeps the unsigned subtraction below from wrapping.
    if (unit_end < unit_start_) throw_error(ErrorCode::complex_unit_range_invalid);
    if (unit_end - unit_start_ > kMaxComplexUnitBytes || tokenizer_->retained_overflowed()) {
      throw_error(ErrorCode::complex_unit_too_long, kMaxComplexUnitBytes);
    }
    constexpr std::string_view kTail = "</pavix-fragment>";
    // A view of the tokenizer's retained bytes, so it has to be copied into the fragment before
    // release_retained at the end.
    const std::string_view bytes = tokenizer_->retained(unit_start_, unit_end);
    const std::string& head = fragment_head();
    fragment.emplace();
    fragment->reserve(head.size() + bytes.size() + kTail.size());
    fragment->append(head).append(bytes).append(kTail);
  }
  std::string unit_id = options_.format == Format::kTmx
                            ? unique_id(std::move(unit.unit_id), unit.unit_id_key)
                            : std::move(unit.unit_id);
  NativeXmlRecord& record = out.emplace_back();
  record.unit_id = std::move(unit_id);
  record.source = std::move(unit.source);
  record.status = std::move(unit.status);
  record.extensions = std::move(unit.extensions);
  record.is_complex = complex;
  record.in_plural_group = unit.in_plural_group;
  // A restype makes the record complex by itself; it is passed on only when the unit was not also
  // marked complex for another reason.
  if (!unit.complex) record.restype = std::move(unit.restype);
  if (options_.format == Format::kXliff) {
    if (unit.has_target) {
      // With a target language on the enclosing file, the translation is stored under that locale
      // in `targets`; without one it has no locale to go by and becomes `target`.
      if (file_ && file_->target_language) {
        record.targets.emplace_back(*file_->target_language, std::move(unit.target));
      } else {
        record.target = std::move(unit.target);
      }
    }
  } else if (options_.target_language) {
    if (unit.has_target) record.target = std::move(unit.target);
  } else {
    // While the file has shown one language beside the source, that language is the
    // document's target locale, and a unit's translation in it its `target` too (the full
    // unit parser reads it from the markup of a complex unit, which this marks).
    if (header_.target_locales.size() == 1 && unit.target_pairs.size() == 1 &&
        unit.target_pairs.front().first == header_.target_locales.front() &&
        (complex || !unit.target_pairs.front().second.empty()))
      record.target = unit.target_pairs.front().second;
    // Moved only after the lines above have copied from it. The pair stays here even when `target`
    // repeats it, so read_batch can drop `target` without losing the translation.
    record.targets = std::move(unit.target_pairs);
  }
  record.fragment = std::move(fragment);
  // `unit` refers into unit_, so nothing may read it after this. With unit_ unset, on_tag treats
  // the next element as outside a unit again.
  unit_.reset();
  tokenizer_->release_retained();
}

}  // namespace pavix::tmx_xliff
