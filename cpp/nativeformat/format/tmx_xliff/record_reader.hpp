// The TMX and XLIFF record reader: streams a file through the XML tokenizer and turns every
// translation unit into a NativeXmlRecord, holding only the unit in progress, the document
// state and one batch in memory. It enforces the document-level rules of well-formedness
// (one root, nothing but white space outside it, placement of the declaration and doctype,
// references, XML 1.0 characters) and hands out units with markup it does not interpret as
// complex, with their exact bytes (UTF-8) wrapped in a `pavix-fragment` element that carries
// the namespace declarations in scope.
//
// Encodings: UTF-8, or anything ICU decodes (by byte-order mark or declared label), which is
// transcoded to UTF-8 first; fragment bytes are those of the UTF-8 stream.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tmx_xliff/records.hpp"
#include "unit_ids/registry.hpp"
#include "xml/namespace_scope.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::tmx_xliff {

enum class Format { kTmx, kXliff };

// What the reader interprets: status stays "unknown" in kText; the complex triggers that
// only concern metadata apply in kFull only.
enum class Mode { kFull, kText, kTextStatus };

struct ReaderOptions {
  Format format = Format::kTmx;
  Mode mode = Mode::kFull;
  std::optional<std::string> source_language;  // as the caller gave them
  std::optional<std::string> target_language;
  bool strict_markup = false;  // also check comments, PIs, doctype, names and every attribute
};

// One batch: the records read, in document order; `error` is set when reading stopped at a
// failure (the records before it are complete); `end_of_input` when the input is exhausted
// and nothing is held back.
struct RecordBatch {
  std::vector<NativeXmlRecord> records;
  std::exception_ptr error;
  // Where the error arose ("at byte N, in translation unit 'id'"), for the caller to report
  // beside the message.
  std::string error_location;
  bool end_of_input = false;
};

class XmlRecordReader {
 public:
  // Opens `path` and reads up to the first unit, so the header holds everything that
  // precedes it. Throws OSError when the file cannot be opened or read, SyntaxError
  // (ValueError) for malformed XML, ValueError for a broken rule or a missing root.
  static std::unique_ptr<XmlRecordReader> open(const std::string& path, ReaderOptions options);
  // The same over bytes in memory, which must outlive the reader.
  static std::unique_ptr<XmlRecordReader> open_bytes(std::string_view bytes, ReaderOptions options);

  ~XmlRecordReader();

  // Reads up to `batch_size` (at least 1) records; fewer when the input ends, an error
  // occurs, or the records' estimated size passes kBatchByteBudget (the record that would
  // pass it is held back for the next batch unless the batch is empty). After an error the
  // reader hands out nothing more.
  RecordBatch read_batch(std::size_t batch_size);

  // The header as read so far; later units may add target locales.
  const ReaderHeader& header() const { return header_; }
  // The encoding the document was read in ("UTF-8", "UTF-16LE", "windows-1252", ...).
  const std::string& encoding() const { return encoding_; }
  bool end_of_input() const { return end_of_input_ && !held_back_; }
  // Bytes of the tokenizer's read buffer (it shrinks back after a batch).
  std::size_t read_buffer_bytes() const { return tokenizer_->buffer_capacity(); }

  // Estimated bytes of a record for the batch budget.
  static std::size_t estimate_size(const NativeXmlRecord& record);

 private:
  enum class Capture { kNone, kSource, kTarget };

  struct PendingUnit {
    std::string unit_id;  // TMX: the id asked for, made unique when the unit ends
    unit_ids::PreparedKey unit_id_key;
    std::string source;
    std::string target;
    StringPairs target_pairs;
    std::string status = "unknown";
    std::string property_text;
    std::optional<std::string> tuv_language;
    StringMap extensions;
    bool complex = false;
    // XLIFF 1.x in full mode: the unit's restype, which only the full unit parser reads.
    std::optional<std::string> restype;
    // A TMX property whose text the record takes: the status, or an XLIFF state the unit keeps.
    enum class Property { kNone, kStatus, kKeptState } capturing_property = Property::kNone;
    bool has_source = false;
    bool has_target = false;
    bool in_plural_group = false;
    bool approved = false;  // XLIFF 1.x: the unit says approved="yes"
    Capture capture = Capture::kNone;
  };

  struct FileContext {
    std::string resource;
    std::string datatype;
    std::optional<std::string> target_language;
    std::uint64_t index = 0;
  };

  struct HeaderProperty {
    std::string element;  // local name that closes it
    std::string key;
    std::string text;
    bool is_prop = false;
  };

  XmlRecordReader(std::unique_ptr<xml::ByteSource> raw, ReaderOptions options);
  void start();

  // One event; a record it completes is appended to `out` (true then). Records are built in
  // place at the end of the batch, so a unit's strings are never moved from record to record.
  // Throws on any failure, with `out` as it was.
  bool process_event(std::vector<NativeXmlRecord>& out);
  bool dispatch_event(const xml::Event& event, std::vector<NativeXmlRecord>& out);
  // The byte of the event being read and the unit around it.
  std::string failure_location() const;
  bool on_tag(const xml::Event& event, bool empty, std::vector<NativeXmlRecord>& out);
  bool on_end_tag(const xml::Event& event, std::vector<NativeXmlRecord>& out);
  void on_text(const xml::Event& event);
  void on_cdata(const xml::Event& event);
  void on_reference(const xml::Event& event);
  void on_end_of_input();
  void check_markup_text(std::string_view content, const char* what, const char* label);
  std::string* character_sink();
  void append_to(std::string& sink, std::string_view piece);

  // Format rules.
  void set_source_locale(std::string_view locale);
  void add_target_locale(std::string_view locale);
  void add_normalized_target_locale(const std::string& normalized);
  // The normalised `xml:lang` of a tuv, or nothing when it has none.
  std::optional<std::string> tuv_language(const std::vector<xml::Attribute>& attributes);
  void check_root_element(std::string_view local, const std::vector<xml::Attribute>& attributes);
  void read_header_element(std::string_view local, const std::vector<xml::Attribute>& attributes);
  void start_xliff2_unit(const std::vector<xml::Attribute>& attributes);
  void start_unit_record(const std::vector<xml::Attribute>& attributes);
  void fill_unit_record(PendingUnit& unit, const std::vector<xml::Attribute>& attributes);
  void start_element_in_unit(std::string_view local, const std::vector<xml::Attribute>& attributes);
  void end_element(std::string_view local);
  void finish_unit_record(std::uint64_t unit_end, std::vector<NativeXmlRecord>& out);
  // The wrapper's start tag with the namespace declarations in scope now.
  const std::string& fragment_head();
  // Valid until the header's source locale changes.
  std::string_view reference_source() const;
  // The id of the gettext plural group directly around a 1.x unit with id `id`, when the id
  // does not already name it.
  std::optional<std::string> enclosing_plural_group(std::string_view id) const;
  bool full() const { return options_.mode == Mode::kFull; }
  std::string_view unit_element() const;

  ReaderOptions options_;
  std::string encoding_;
  std::unique_ptr<xml::Tokenizer> tokenizer_;
  xml::NamespaceScope namespaces_;
  unit_ids::UnitIdRegistry unit_ids_;
  std::string source_path_;  // the file read, as the caller named it: for the registry's errors
  std::string unique_id(const std::string& base);
  std::string unique_id(std::string base, const unit_ids::PreparedKey& prepared);
  bool register_new(const std::string& id);
  ReaderHeader header_;

  // Document flags.
  bool inside_root_ = false;
  bool root_closed_ = false;
  std::size_t depth_ = 0;
  std::uint64_t event_begin_ = 0;
  bool first_token_ = true;
  bool declaration_seen_ = false;
  bool doctype_seen_ = false;
  bool end_of_input_ = false;
  bool failed_ = false;
  bool read_header_metadata_ = true;

  // Format context.
  bool xliff2_ = false;
  bool tmx_header_open_ = false;
  std::optional<HeaderProperty> header_property_;
  std::optional<FileContext> file_;
  bool xliff2_unit_open_ = false;
  std::optional<std::string> xliff2_unit_id_;
  std::vector<std::string> xliff2_unit_notes_;
  std::optional<std::string> xliff2_note_;
  // Open XLIFF 1.x groups: the depth each opened at, and the id of a gettext plural group.
  struct OpenGroup {
    std::size_t depth;
    std::optional<std::string> plural_id;
  };
  std::vector<OpenGroup> xliff_groups_;
  std::uint64_t file_counter_ = 0;
  std::uint64_t generated_id_counter_ = 0;

  // The last few tuv languages as written and as normalised: every unit names the same ones
  // again, so each is unescaped and normalised once.
  struct LanguageMemo {
    std::string raw;
    std::string normalized;
    bool used = false;
  };
  std::array<LanguageMemo, 4> tuv_languages_;
  // The header's target locales as a set: a file may name very many languages, and each
  // unit names its own again.
  std::unordered_set<std::string> known_target_locales_;
  std::size_t next_tuv_language_ = 0;

  // The extensions every TMX unit starts from: {"unit_id": ""}.
  StringMap tmx_unit_extensions_;

  std::optional<PendingUnit> unit_;
  std::uint64_t unit_start_ = 0;
  // The last wrapper start tag made and the namespace scope it was made for: units in one
  // scope share it.
  std::string fragment_head_;
  std::uint64_t fragment_head_scope_ = 0;
  bool fragment_head_made_ = false;
  std::optional<NativeXmlRecord> held_back_;
  std::vector<std::size_t> scope_depths_;  // element depth of each namespace scope entered
};

}  // namespace pavix::tmx_xliff
