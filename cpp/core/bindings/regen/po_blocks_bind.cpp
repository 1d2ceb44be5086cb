// pavixcore.regen.PoBlocks: the entries of an original catalogue, read natively for the PO
// rewrite, which only looks up translations and replaces lines.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <memory>
#include <string>

#include "pavix/io/byte_source.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "regen/po_blocks.hpp"

namespace nb = nanobind;

namespace {

// Bound to Python as an iterator that owns its reader. A null reader_ means the walk has ended or
// close() was called, and next() answers both the same way.
class PoBlocks {
 public:
  PoBlocks(nb::handle path, std::size_t max_entry_characters) {
    const std::string file = pavix::py::utf8_copy(path);
    // The path is copied to a std::string first because the lambda runs without the interpreter
    // lock and must not touch the Python object.
    reader_ = pavix::py::run_released([&] {
      return std::make_unique<pavix::regen::PoBlockReader>(pavix::io::open_file_source(file),
                                                           max_entry_characters);
    });
  }

  // (lines, blank lines, key): key is None or (msgctxt, msgid, plural, plural indexes).
  nb::tuple next() {
    if (!reader_) throw nb::stop_iteration();
    auto block = reader_->next();
    if (!block) {
      // Dropping the reader at the end makes every later call stop at the check above instead of
      // asking a finished reader again.
      reader_.reset();
      throw nb::stop_iteration();
    }
    nb::list lines;
    for (const std::string& line : block->lines) lines.append(pavix::py::to_str(line));
    // None stays in place for a block without a key, so its lines and blank lines still reach the
    // caller.
    nb::object key = nb::none();
    if (block->key) {
      nb::list indexes;
      for (long long index : block->key->plural_indexes) indexes.append(nb::int_(index));
      key = nb::make_tuple(pavix::py::to_str(block->key->msgctxt),
                           pavix::py::to_str(block->key->msgid), nb::bool_(block->key->plural),
                           indexes);
    }
    return nb::make_tuple(lines, pavix::py::to_str(block->blank_lines), key);
  }

  // May be called more than once; a walk closed midway then ends with StopIteration, not with an
  // error.
  void close() { reader_.reset(); }

 private:
  std::unique_ptr<pavix::regen::PoBlockReader> reader_;
};

}  // namespace

PAVIX_BINDINGS(regen_po_blocks) {
  nb::module_ sub = m.attr("regen");
  nb::class_<PoBlocks>(sub, "PoBlocks")
      .def(nb::init<nb::handle, std::size_t>(), nb::arg("path"), nb::arg("max_entry_characters"))
      .def("__iter__", [](nb::handle self) { return nb::borrow(self); })
      .def("__next__", &PoBlocks::next)
      .def("close", &PoBlocks::close);
}
