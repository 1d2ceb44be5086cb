// pavixcore.tabular rows and units: the CSV splitter and the XLSX worksheet reader behind one
// lazy row reader, and the unit stream that turns a reader's rows into (unit id, Data) pairs
// in batches read with the interpreter lock released.
#include <nanobind/nanobind.h>
#include <nanobind/stl/unique_ptr.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/importers/batches_ahead.hpp"
#include "bindings/importers/unit_map_builder.hpp"
#include "bindings/tabular/unit_builder.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "tabular/csv_splitter.hpp"
#include "tabular/sheet_units.hpp"
#include "tabular/xlsx_preflight.hpp"
#include "tabular/xlsx_workbook.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

// Rows of one sheet, opened at the first read. The opener runs without the interpreter lock.
// Whoever reads it without the lock (next_row, a unit stream's batch, the whole-sheet import
// with its worker) borrows it exclusively for that time: a call from interpreter code that
// comes meanwhile (another thread, a progress bar's update) fails with "Already borrowed"
// instead of reading or freeing what the worker is using.
class RowReader {
 public:
  using Opener = std::function<std::unique_ptr<RowSource>(std::unique_ptr<XlsxWorkbook>&)>;
  explicit RowReader(Opener opener) : opener_(std::move(opener)) {}

  // Next row into `row`; false at the end. Call without the interpreter lock. A reader its
  // owner closed refuses to read: an import whose reader was closed under it fails instead
  // of ending early as if the sheet ended there.
  bool next(Row& row) {
    if (closed_by_owner_) throw_error(ErrorCode::row_reader_closed);
    if (closed_) return false;
    try {
      if (!source_) {
        if (opened_) return false;
        opened_ = true;
        source_ = opener_(workbook_);
        if (!source_) return false;
      }
      if (source_->next(row)) {
        position_ = source_->position();
        return true;
      }
    } catch (...) {
      close();
      throw;
    }
    close();
    return false;
  }

  // Where the row read last stands in its sheet (RowSource::position).
  std::uint64_t position() const { return position_; }
  // The opener marks of the cells of the row read last (RowSource::openers), or null.
  const std::vector<unit::OpenerMark>* openers() const {
    return source_ ? source_->openers() : nullptr;
  }

  void close() {
    closed_ = true;
    if (source_) unread_formulas_ = source_->unread_formulas();
    source_.reset();
    workbook_.reset();
  }

  // The formula cells read as empty, once the sheet has been read and closed.
  const UnreadFormulas& unread_formulas() const { return unread_formulas_; }

  // The worksheet read (empty for a CSV file), once its first row was asked for.
  std::string sheet_name() const {
    return source_ ? source_->unread_formulas().sheet : unread_formulas_.sheet;
  }

  // close() called from interpreter code.
  void close_for_owner() {
    closed_by_owner_ = true;
    close();
  }

  py::BorrowFlag& borrow() { return borrow_; }

 private:
  py::BorrowFlag borrow_;
  bool closed_by_owner_ = false;
  Opener opener_;
  std::unique_ptr<XlsxWorkbook> workbook_;
  std::unique_ptr<RowSource> source_;
  std::uint64_t position_ = 0;
  bool opened_ = false;
  bool closed_ = false;
  UnreadFormulas unread_formulas_;
};

nb::list row_list(const Row& row) {
  nb::list out;
  for (const std::string& cell : row) out.append(py::to_str(cell));
  return out;
}

pavix::tabular::Row row_of(nb::handle cells) {
  Row row;
  for (nb::handle cell : cells) row.emplace_back(py::utf8_view(cell));
  return row;
}

// The rows of a reader after the first, which the caller has read (and maybe dropped), given
// back first when it is a data row. A row's index is its position in the sheet, counted from
// the row after a dropped header. Rows are read in batches without the interpreter lock; a
// batch ends early once it holds kBatchCells cells, so rows padded out to far columns cannot
// pile up, and an error of the reader waits in `pending` until the rows read before it have
// been used.
class RowBatches {
 public:
  // A stream's batch: the rows a caller pulling units one by one waits for at once.
  static constexpr std::size_t kBatchRows = 512;
  static constexpr std::size_t kBatchCells = 1 << 16;
  // A whole-sheet import's batches after its first (which, read before the worker starts,
  // stays a stream's), sized by the bytes of their cells: large enough that handing one to
  // the worker costs nothing per row, small enough that its records are still in the
  // processor's caches when the next thread projects them.
  static constexpr std::size_t kImportBatchBytes = 64 * 1024;

  RowBatches(RowReader& reader, nb::handle first_row) : reader_(reader) {
    // The reader stands on the first row.
    const std::uint64_t first = reader_.position();
    if (!first_row.is_none()) {
      rows.push_back(row_of(first_row));
      openers.emplace_back();  // read back from interpreter texts: unmarked
      positions_.push_back(first);
      filled = 1;
    } else {
      base_ = first + 1;
    }
  }

  // Reads the next batch into `rows` [0, filled); the given-back row is the batch [0, 1)
  // before the first call. Call without the interpreter lock.
  void fill() {
    filled = 0;
    if (ended) return;
    std::size_t cells = 0;
    std::size_t bytes = 0;
    try {
      while (filled < most_rows_ && cells < kBatchCells && bytes < most_bytes_ && !ended) {
        if (filled == rows.size()) {
          rows.resize(std::min(most_rows_, std::max<std::size_t>(64, 2 * rows.size())));
          positions_.resize(rows.size());
          openers.resize(rows.size());
        }
        if (reader_.next(rows[filled])) {
          if (const std::vector<unit::OpenerMark>* marks = reader_.openers())
            openers[filled].assign(marks->begin(), marks->end());
          else
            openers[filled].clear();
          cells += rows[filled].size();
          for (const std::string& cell : rows[filled]) bytes += cell.size();
          positions_[filled++] = reader_.position();
        } else {
          ended = true;
        }
      }
    } catch (...) {
      pending = std::current_exception();
      ended = true;
    }
    if (later_bytes_) {
      most_rows_ = SIZE_MAX;
      most_bytes_ = *std::exchange(later_bytes_, std::nullopt);
    }
  }

  // Batches after the next end at kBatchCells cells or `most_bytes` bytes of cells, however
  // many rows that takes.
  void size_later_batches(std::size_t most_bytes) { later_bytes_ = most_bytes; }

  std::uint64_t index(std::size_t i) const { return positions_[i] - base_; }

  // Lets the cells of a wide row go once it has been used.
  void release_wide(std::size_t i) {
    if (rows[i].capacity() > kBatchCells / kBatchRows) Row().swap(rows[i]);
  }

  void close() {
    ended = true;
    pending = nullptr;
    filled = 0;
    reader_.close();
  }

  std::vector<Row> rows;
  // The opener marks of each row's cells, as its source noted them (none: not noted).
  std::vector<std::vector<unit::OpenerMark>> openers;
  std::size_t filled = 0;
  bool ended = false;
  std::exception_ptr pending;

 private:
  RowReader& reader_;
  std::size_t most_rows_ = kBatchRows;
  std::size_t most_bytes_ = SIZE_MAX;
  std::optional<std::size_t> later_bytes_;
  std::vector<std::uint64_t> positions_;  // sheet position of each row of the batch
  std::uint64_t base_ = 0;                // the position of data row 0
};

// The units of a reader's rows, one by one. A call overlapping a running one (the batch is
// read without the lock) fails with "Already borrowed"; so does one while the reader is
// borrowed elsewhere.
class UnitStream {
 public:
  UnitStream(nb::object reader, nb::handle layout, nb::handle format_label,
             nb::handle target_locale, nb::handle first_row, bool per_locale)
      : reader_object_(std::move(reader)),
        reader_(nb::cast<RowReader&>(reader_object_)),
        builder_(layout, format_label, target_locale),
        batches_(reader_, first_row),
        per_locale_(per_locale) {}

  nb::object next() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    return next_unit();
  }

  void close() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    const py::BorrowFlag::Exclusive reading(reader_.borrow());
    position_ = 0;
    batches_.close();
  }

 private:
  nb::object next_unit() {
    if (position_ == batches_.filled) {
      if (batches_.pending) {
        batches_.ended = true;
        std::rethrow_exception(std::exchange(batches_.pending, nullptr));
      }
      if (batches_.ended) return {};
      position_ = 0;
      {
        const py::BorrowFlag::Exclusive reading(reader_.borrow());
        py::run_released([&] { batches_.fill(); });
      }
      if (batches_.filled == 0) return next_unit();
    }
    const std::size_t i = position_++;
    const std::uint64_t index = batches_.index(i);
    nb::object unit = per_locale_ ? nb::object(builder_.build_per_locale(batches_.rows[i], index))
                                  : builder_.build(batches_.rows[i], index);
    batches_.release_wide(i);
    return unit;
  }

  py::BorrowFlag borrow_;
  nb::object reader_object_;
  RowReader& reader_;
  UnitBuilder builder_;
  RowBatches batches_;
  bool per_locale_;
  std::size_t position_ = 0;
};

// One batch of a sheet's units as a worker hands it over.
struct SheetBatch {
  std::vector<SheetUnit> units;
  unit::PackedBatchCodes codes;           // the units' inline codes, packed as projected
  nativeformat::WorkerDeferred made;      // their deferred values, made by a worker
  std::exception_ptr projection_failure;  // units stop before the unit that failed
  std::exception_ptr read_failure;        // after the units of the rows read before it
  bool last = false;                      // nothing follows
};

// The whole sheet as a unit map, as collecting the projected pairs of a UnitStream over the
// same rows makes it. Each batch of rows is read and made into records on one worker, then
// projected and its units' packed values made on another, without the interpreter lock,
// while the caller builds and merges the batch before it (importers add_batches_pipelined,
// UnitMapBuilder), so reading, projecting and building overlap. The first batch is read and
// projected on the caller's thread (its projection is prepared there, at the first unit), so
// a sheet of one batch starts no thread. A failure of a unit's projection or rendering, or of
// the reader, is raised after the units before it.
//
// The reader is borrowed before its first row is read and kept until the end, so no other
// thread can read or close it between the header and the data rows: `start` is handed the
// first row (None for a sheet without rows) and gives back the layout, the format label, the
// target locale and the first row unless it is a header, or None for an empty map.
nb::object materialize_units(nb::object reader, nb::handle start, nb::handle options,
                             nb::handle native_syntax, nb::handle bar) {
  RowReader& rows = nb::cast<RowReader&>(reader);
  // Held until the worker has stopped: `start` and the bar's update run interpreter code.
  const py::BorrowFlag::Exclusive reading(rows.borrow());
  // The import closes the reader itself before it lets go of it, however it ends: a close
  // left to the caller could meet another thread's call on the reader and fail an import
  // that read every row.
  struct ClosedOnExit {
    RowReader& rows;
    ~ClosedOnExit() { rows.close_for_owner(); }
  } closed_on_exit{rows};
  nb::object first = nb::none();
  {
    Row row;
    if (py::run_released([&] { return rows.next(row); })) first = row_list(row);
  }
  const nb::object settled = start(first);
  if (settled.is_none()) return nb::dict();
  const nb::tuple layout_start = nb::cast<nb::tuple>(settled);
  if (layout_start.size() != 4) throw_error(ErrorCode::sheet_start_shape);
  const UnitBuilder builder(layout_start[0], layout_start[1], layout_start[2]);
  nb::handle first_row = layout_start[3];
  importers::bindings::UnitMapBuilder units(options, native_syntax, bar);
  // Every cell is UTF-8 checked as it was read (the CSV splitter checks its bytes, a
  // workbook's texts come whole from the XML reader).
  units.classes().trust_checked_utf8();
  RowBatches batches(rows, first_row);
  batches.size_later_batches(RowBatches::kImportBatchBytes);
  const SheetColumns& columns = builder.columns();
  const std::optional<long long> single = builder.single_column();
  bool given_back = batches.filled != 0;  // the first batch is the given-back row alone
  // Without the lock: the next batch into `spare`'s storage (the first one sized as the
  // later ones are, by RowBatches).
  auto read_batch = [&](std::vector<SheetUnit> spare, bool) {
    SheetBatch batch;
    batch.units = std::move(spare);
    if (!std::exchange(given_back, false)) batches.fill();
    batch.units.resize(batches.filled);
    for (std::size_t i = 0; i < batches.filled; ++i) {
      sheet_unit(columns, batches.rows[i], batches.index(i), single, batch.units[i],
                 batches.openers[i]);
      batches.release_wide(i);
    }
    batch.read_failure = std::exchange(batches.pending, nullptr);
    batch.last = batches.ended || batch.read_failure;
    return batch;
  };
  importers::bindings::add_batches_pipelined<SheetBatch>(units, read_batch);
  return units.map();
}

std::unique_ptr<RowSource> open_sheet(std::unique_ptr<XlsxWorkbook>& workbook,
                                      const std::string& path, const std::string& sheet_name,
                                      long long sheet_index) {
  workbook = std::make_unique<XlsxWorkbook>(path);
  const auto& names = workbook->sheet_names();
  if (names.empty()) return nullptr;
  if (!sheet_name.empty()) return workbook->rows(sheet_name);
  if (sheet_index < 0 || static_cast<std::size_t>(sheet_index) >= names.size())
    throw_error(ErrorCode::xlsx_sheet_index_unresolved, sheet_index);
  return workbook->rows(names[static_cast<std::size_t>(sheet_index)]);
}

}  // namespace
}  // namespace pavix::tabular::binding

PAVIX_BINDINGS(tabular_rows) {
  using namespace pavix::tabular::binding;
  nb::module_ sub = pavix::bind::submodule(m, "tabular_rows", "CSV and XLSX rows and their units");
  nb::class_<RowReader>(sub, "RowReader")
      .def("next_row",
           [](RowReader& self) -> nb::object {
             const pavix::py::BorrowFlag::Exclusive busy(self.borrow());
             pavix::tabular::Row row;
             const bool got = pavix::py::run_released([&] { return self.next(row); });
             if (!got) return nb::none();
             return row_list(row);
           })
      .def("close",
           [](RowReader& self) {
             const pavix::py::BorrowFlag::Exclusive busy(self.borrow());
             self.close_for_owner();
           })
      .def_prop_ro(
          "unread_formulas",
          [](RowReader& self) -> nb::object {
            // (sheet, how many, the first references), or None.
            const pavix::tabular::UnreadFormulas& unread = self.unread_formulas();
            if (unread.count == 0) return nb::none();
            nb::list cells;
            for (const std::string& cell : unread.cells) cells.append(pavix::py::to_str(cell));
            return nb::make_tuple(pavix::py::to_str(unread.sheet), unread.count, nb::tuple(cells));
          },
          "The formula cells without a stored value read as empty, once the sheet is read.")
      .def_prop_ro(
          "sheet_name",
          [](RowReader& self) {
            const pavix::py::BorrowFlag::Shared busy(self.borrow());
            return pavix::py::to_str(self.sheet_name());
          },
          "The worksheet read (empty for a CSV file), once its first row was asked for.");
  sub.def("csv_rows", [](nb::handle path) {
    std::string file = pavix::py::utf8_copy(path);
    return std::make_unique<RowReader>([file](std::unique_ptr<pavix::tabular::XlsxWorkbook>&) {
      return std::make_unique<pavix::tabular::CsvSplitter>(pavix::io::open_file_source(file));
    });
  });
  sub.def("xlsx_rows", [](nb::handle path, nb::handle sheet_name, nb::handle sheet_index) {
    std::string file = pavix::py::utf8_copy(path);
    std::string name = pavix::py::utf8_copy(sheet_name);
    const long long index = nb::cast<long long>(sheet_index);
    return std::make_unique<RowReader>(
        [file, name, index](std::unique_ptr<pavix::tabular::XlsxWorkbook>& book) {
          return open_sheet(book, file, name, index);
        });
  });
  sub.def("validate_member_name", [](nb::handle name) {
    pavix::tabular::validate_member_name(pavix::py::utf8_view(name));
  });
  sub.def("preflight_workbook", [](nb::handle path) {
    const std::string file = pavix::py::utf8_copy(path);
    pavix::py::run_released([&] { pavix::tabular::preflight_workbook(file); });
  });
  auto unit_stream_class =
      nb::class_<UnitStream>(sub, "UnitStream")
          .def(nb::init<nb::object, nb::handle, nb::handle, nb::handle, nb::handle, bool>(),
               nb::arg("reader"), nb::arg("layout"), nb::arg("format_label"),
               nb::arg("target_locale").none(), nb::arg("first_row").none(), nb::arg("per_locale"));
  pavix::py::bind_iterator(unit_stream_class, &UnitStream::next);
  unit_stream_class.def("close", &UnitStream::close);
  sub.def("materialize_units", &materialize_units, nb::arg("reader"), nb::arg("start"),
          nb::arg("options").none(), nb::arg("native_syntax").none(), nb::arg("bar").none());
  sub.def(
      "make_tabular_data",
      [](nb::handle row, nb::handle row_index, nb::handle layout, nb::handle format_label,
         nb::handle target_locale) {
        UnitBuilder builder(layout, format_label, target_locale);
        const pavix::tabular::Row cells = row_of(row);
        return builder.build(cells, nb::cast<std::uint64_t>(row_index));
      },
      nb::arg("row"), nb::arg("row_index"), nb::arg("layout"), nb::arg("format_label"),
      nb::arg("target_locale").none(),
      "The (unit id, Data) of one sheet row by a resolved layout.");
}
