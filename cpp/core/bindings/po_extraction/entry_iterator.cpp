/*
 * Turns the entries of a PO tokenizer into Python records, one per request. next() opens the
 * catalogue at the first call, reads an entry with the interpreter lock released, and builds the
 * record once the lock is held again. The end, a failure and close() meet in shut(), which sets
 * the flag that makes later requests report the end. header_metadata() works in the other
 * direction, reading fields out of a finished record by position.
 */
#include "bindings/po_extraction/entry_iterator.hpp"

#include "bindings/po_extraction/busy_guard.hpp"
#include "bindings/po_extraction/opened_catalogue.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record_argument.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "po_extraction/header_metadata.hpp"

namespace nb = nanobind;

namespace pavix::po_extraction::binding {
namespace {

// Looked up where the class is made: its public path loads every reader.
const py::ModuleAttribute kRecord{"pavix._formats.po.stream", "PoEntryRecord"};

nb::list str_list(const std::vector<std::string>& items) {
  nb::list list;
  for (const auto& item : items) list.append(py::to_str(item));
  return list;
}

// Puts newlines between lines and none after the last: "a" and "b" give "a\nb", and an empty
// vector gives "".
nb::str joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return py::to_str(text);
}

}  // namespace

nb::object entry_record(PoEntry&& entry) {
  nb::dict plural;
  for (const auto& form : entry.msgstr_plural) {
    // The index text becomes an int key, so "0" is stored under 0. Two forms with the same number
    // leave one item, holding the later text.
    nb::object index = py::checked(PyLong_FromString(form.index.c_str(), nullptr, 10));
    plural[index] = py::to_str(form.text);
  }
  nb::list occurrences;
  for (const auto& occurrence : entry.occurrences)
    occurrences.append(nb::make_tuple(py::to_str(occurrence.path), py::to_str(occurrence.line)));
  nb::object msgctxt = entry.msgctxt ? nb::object(py::to_str(*entry.msgctxt)) : nb::none();
  // The order must match kNames below, since values and names are paired by position. The array
  // also owns the objects while the call borrows their pointers.
  nb::object values[] = {
      nb::int_(entry.obsolete ? 1 : 0),
      msgctxt,
      py::to_str(entry.msgid),
      py::to_str(entry.msgid_plural),
      py::to_str(entry.msgstr),
      plural,
      str_list(entry.flags),
      joined(entry.comment_lines),
      joined(entry.tcomment_lines),
      str_list(entry.comment_lines),
      str_list(entry.tcomment_lines),
      occurrences,
      str_list(entry.previous),
  };
  static const py::KeywordNames kNames{
      "obsolete",       "msgctxt",     "msgid",   "msgid_plural", "msgstr",
      "msgstr_plural",  "flags",       "comment", "tcomment",     "comment_lines",
      "tcomment_lines", "occurrences", "previous"};
  nb::object cls = py::current_value(kRecord);
  return py::checked(py::call_by_keywords(
      cls.ptr(), kNames,
      {values[0].ptr(), values[1].ptr(), values[2].ptr(), values[3].ptr(), values[4].ptr(),
       values[5].ptr(), values[6].ptr(), values[7].ptr(), values[8].ptr(), values[9].ptr(),
       values[10].ptr(), values[11].ptr(), values[12].ptr()}));
}

nb::object EntryIterator::next() {
  if (done_) return nb::object();
  BusyGuard guard(busy_, "PO entry iterator");
  try {
    if (!tokenizer_) {
      OpenedCatalogue opened = open_catalogue(path_);
      tokenizer_ = std::make_unique<PoEntryTokenizer>(std::move(opened.source),
                                                      std::move(opened.display_path));
    }
    std::optional<PoEntry> entry = py::run_released([&] { return tokenizer_->next(); });
    if (!entry) {
      shut();
      return nb::object();
    }
    return entry_record(std::move(*entry));
  } catch (...) {
    // This covers entry_record as well as reading, so after an error the stream is finished and
    // does not skip to the next entry.
    shut();
    throw;
  }
}

void EntryIterator::close() {
  BusyGuard guard(busy_, "PO entry iterator");
  shut();
}

// Can run again when close() follows the end, so the tokenizer's close() has to bear repeated
// calls. Before the first request there is no tokenizer, and just the flag is set.
void EntryIterator::shut() {
  done_ = true;
  if (tokenizer_) tokenizer_->close();
}

nb::dict header_metadata(nb::handle entry) {
  nb::object cls = py::current_value(kRecord);
  py::expect_record(entry.ptr(), cls.ptr(), "PoEntryRecord");
  // Field 4, counted from 0, is msgstr: obsolete, msgctxt, msgid and msgid_plural come before it
  // in the record table.
  nb::object msgstr = py::read_field(entry, 4);
  py::TextReader texts;
  // `text` is a view, so `msgstr` and `texts` have to stay in scope until the loop is done.
  const std::string_view text = texts.text(msgstr);
  nb::dict result;
  for (auto& [name, value] : metadata_from_header(text))
    result[py::to_str_keeping_surrogates(name)] = py::to_str_keeping_surrogates(value);
  return result;
}

}  // namespace pavix::po_extraction::binding
