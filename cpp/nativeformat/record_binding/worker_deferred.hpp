// The deferred values of a batch's units (their texts, packed codes and extensions, see
// deferred_bytes.hpp) made on the worker that reads the batch, without the interpreter lock:
// the thread holding the lock then only hands each to its record, and a unit costs it little
// more than the record itself. A value the worker cannot make (no memory, a text too long to
// pack) or should not (texts that the unit's targets or extensions repeat, which share one
// `str`) is left for the record builder to make as before.
#pragma once

#include <Python.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_binding/deferred_bytes.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

class WorkerDeferred {
 public:
  WorkerDeferred() = default;
  WorkerDeferred(WorkerDeferred&& other) noexcept;
  WorkerDeferred& operator=(WorkerDeferred&& other) noexcept;
  WorkerDeferred(const WorkerDeferred&) = delete;
  WorkerDeferred& operator=(const WorkerDeferred&) = delete;
  ~WorkerDeferred() { clear(); }

  // Frees every value no record took; on any thread.
  void clear();

  // The values of the next unit: the source and target of `record`, `tags`, its codes as
  // packed (none when it has none), and its extensions. Decoded later as `decoding` says
  // (the reader's). Runs no interpreter code.
  void add(TextDecoding decoding, const unit::UnitRecord& record,
           std::optional<std::string_view> tags);
  // The next unit has none: its record may still change before it is built.
  void skip();

  // The value made for unit `unit` (a new reference the caller takes over), or null when it
  // has none; each is handed out once.
  PyObject* take_tags(std::size_t unit) const { return take(unit, &Values::tags); }
  PyObject* take_extensions(std::size_t unit) const { return take(unit, &Values::extensions); }
  PyObject* take_source(std::size_t unit) const { return take(unit, &Values::source); }
  PyObject* take_target(std::size_t unit) const { return take(unit, &Values::target); }

 private:
  struct Values {
    PyObject* tags = nullptr;
    PyObject* extensions = nullptr;
    PyObject* source = nullptr;
    PyObject* target = nullptr;
  };
  PyObject* take(std::size_t unit, PyObject* Values::*which) const;

  mutable std::vector<Values> units_;
  // Codes and extensions apart: a walk that reads every unit's codes frees whole chunks,
  // where values of both kinds in one chunk would keep it while any of its extensions lives.
  std::unique_ptr<WorkerChunks> tag_chunks_ = std::make_unique<WorkerChunks>();
  std::unique_ptr<WorkerChunks> extension_chunks_ = std::make_unique<WorkerChunks>();
  // Texts apart too: a walk that reads every text frees their chunks as it goes.
  std::unique_ptr<WorkerChunks> text_chunks_ = std::make_unique<WorkerChunks>();
  std::string buffer_;  // the packing of the last extensions
};

}  // namespace pavix::nativeformat
