// The output file object of pavixcore.io, as the bindings that write into it reach it. Its
// steps run without the interpreter lock, so each borrows it exclusively ("Already
// borrowed"): a discard from another thread while a step or a writer is in it is refused and
// changes nothing, instead of closing the descriptor being written.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <optional>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/atomic_output_file.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::io::binding {

// One output: staged beside its target (0666 less the umask for a new target, the old bits
// for a regular file that is replaced), or a special file written in place.
struct OutputFile {
  std::unique_ptr<AtomicOutputFile> file;
  pavix::py::BorrowFlag borrow;
};

// What a native writer writes into: an output object, borrowed for as long as this lives, or
// the descriptor of a stream that is not one (a file of a set published together, a scratch
// file), which its own owner keeps.
class WriterTarget {
 public:
  explicit WriterTarget(nanobind::handle target) {
    if (nanobind::isinstance<OutputFile>(target)) {
      OutputFile& output = nanobind::cast<OutputFile&>(target);
      busy_.emplace(output.borrow);
      if (!output.file) pavix::throw_error(pavix::ErrorCode::output_file_closed);
      descriptor_ = output.file->descriptor();
    } else if (PyLong_Check(target.ptr())) {
      descriptor_ = nanobind::cast<int>(target);
    } else {
      pavix::py::raise_expected("pavix.pavixcore.io.OutputFile or int", target.ptr());
      pavix::py::throw_pending();
    }
  }

  int descriptor() const { return descriptor_; }

 private:
  std::optional<pavix::py::BorrowFlag::Exclusive> busy_;
  int descriptor_ = -1;
};

}  // namespace pavix::io::binding
