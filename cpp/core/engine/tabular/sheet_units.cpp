/*
 * Turns one split sheet row into a unit record, taking cells by column index, with a missing
 * column read as empty. The status cell is read first because its result is copied to each named
 * target; the target or targets, comment, extensions and source follow. Nothing is kept between
 * calls, so the caller supplies the index from which fallback ids are built.
 */
#include "tabular/sheet_units.hpp"

#include <string_view>

#include "pavix/text/interpreter_space.hpp"
#include "unit/status.hpp"
#include "xliff/states.hpp"

namespace pavix::tabular {
namespace {

// cell() returns a reference, so the empty answer must be an object that outlives the call.
const std::string kEmpty;

const std::string& cell(const Row& row, long long index) {
  return index >= 0 && static_cast<std::size_t>(index) < row.size()
             ? row[static_cast<std::size_t>(index)]
             : kEmpty;
}

// What a status cell says: a status word, compared without case, or an XLIFF state a unit
// keeps beside its status (xliff/states.hpp), as the sheet writers write one there, read as
// the XLIFF reader reads it. Anything else (and "unknown") is no status.
static_assert(static_cast<int>(xliff::Status::kRejected) ==
                  static_cast<int>(unit::NativeStatus::Rejected),
              "the XLIFF statuses are the record's, in one order");

struct CellStatus {
  std::optional<unit::NativeStatus> status;
  std::optional<std::string> kept_state;
};

// Tries the lowercased copy as a status word first; the XLIFF lookups then get the stripped text
// with its case kept. Both fields stay empty when neither knows the text.
CellStatus status_of(std::string_view value) {
  const std::string_view stripped = text::strip_interpreter_space(value);
  std::string key(stripped);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::uint8_t parsed = unit::parse_translation_status(key);
  // A parsed value of kStatusCount or more means the text is no status word, so the XLIFF states
  // are tried next.
  if (parsed < unit::kStatusCount) return {static_cast<unit::NativeStatus>(parsed), std::nullopt};
  CellStatus read;
  read.kept_state = xliff::kept_state(stripped);
  if (!read.kept_state) return read;
  const xliff::Status status = xliff::xliff12_status(stripped, true);
  // The cast relies on both enums having one order, as the static_assert above checks at their
  // rejected value.
  if (status != xliff::Status::kUnknown) read.status = static_cast<unit::NativeStatus>(status);
  return read;
}

std::optional<std::string> text_or_none(const std::string& value) {
  if (value.empty()) return std::nullopt;
  return value;
}

unit::OpenerMark mark_of(std::span<const unit::OpenerMark> openers, long long index) {
  return index >= 0 && static_cast<std::size_t>(index) < openers.size()
             ? openers[static_cast<std::size_t>(index)]
             : unit::OpenerMark{};
}

}  // namespace

void sheet_unit(const SheetColumns& columns, const Row& row, std::uint64_t index,
                std::optional<long long> single_column, SheetUnit& out,
                std::span<const unit::OpenerMark> openers) {
  const std::string& id_cell = cell(row, columns.id);
  // The id cell is not stripped, so a single space counts as an id; with label "csv" and index 4
  // an empty one gives "csv:4".
  out.id = id_cell.empty() ? columns.format_label + ":" + std::to_string(index) : id_cell;
  unit::UnitRecord& record = out.record;
  // `out` may still hold the previous row's record, and the lists below are only appended to.
  record = unit::UnitRecord{};
  CellStatus status = status_of(cell(row, columns.status));
  record.status = status.status;
  if (status.kept_state)
    record.extensions.emplace_back(std::string(xliff::kKeptStateExtension),
                                   std::move(*status.kept_state));
  // With a single column the layout's target columns are not looked at.
  if (single_column) {
    record.target = text_or_none(cell(row, *single_column));
    record.target_openers = mark_of(openers, *single_column);
  } else {
    for (const auto& [locale, column] : columns.targets) {
      const std::string& value = cell(row, column);
      if (locale.empty()) {
        // A target column whose locale nobody named ("target" without a target locale) is
        // the unit's single target, not dropped.
        if (!value.empty()) {
          record.target = value;
          record.target_openers = mark_of(openers, column);
        }
        continue;
      }
      // A named target is added even when its cell is empty.
      unit::TargetRecord& target = record.targets.emplace_back();
      target.locale = locale;
      target.text = text_or_none(value);
      target.text_openers = mark_of(openers, column);
      target.status = record.status;
    }
  }
  const std::string_view comment = text::strip_interpreter_space(cell(row, columns.comment));
  if (!comment.empty()) record.comments.emplace_back().context = std::string(comment);
  // Extra cells are not stripped either, so one holding only spaces is still kept.
  for (const auto& [key, column] : columns.extras) {
    const std::string& value = cell(row, column);
    if (!value.empty()) record.extensions.emplace_back(key, value);
  }
  record.source = cell(row, columns.source);
  record.source_openers = mark_of(openers, columns.source);
}

}  // namespace pavix::tabular
