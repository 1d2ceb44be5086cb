// JSON i18n files as the bindings open them: read natively (json_file.hpp), the open and each
// read letting the interpreter lock go when the thread holds it, and the engine's failures
// turned into the interpreter's exceptions under the lock.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>

#include "bindings/io/json_stream_reader.hpp"
#include "io/utf8_chunks.hpp"
#include "json_i18n/json_file.hpp"
#include "json_i18n/leaf_cursor.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "pavix/io/sqlite_spool.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::json_i18n::binding {

// The reader limits as the incremental JSON reader's module constants hold them now.
ReaderLimits current_limits();
// Those limits and the chunk size of that reader's module.
FileReading current_reading();

// Raises the error of the engine failure being handled: bytes that are not UTF-8 as the
// interpreter's decoder reports them, a string the decoder must judge into the decoder's own
// error, a database failure into the sqlite3 module's error, and a failure of the pull
// reader's checks into json.JSONDecodeError over `source`'s chunk at `reader`'s position
// (an empty document when there is none).
[[noreturn]] void raise_translated(const io::binding::StreamChunkSource* source = nullptr,
                                   const io::JsonPullReader* reader = nullptr);

// Runs `step` with the lock held, its engine failures raised as raise_translated says. Other
// errors of pavix/common/errors.hpp (pavix::JsonDecodeError among them) pass on unchanged.
template <class Step>
decltype(auto) translated(Step&& step, const io::binding::StreamChunkSource* source = nullptr,
                          const io::JsonPullReader* reader = nullptr) {
  try {
    return step();
  } catch (const io::JsonReadError&) {
    raise_translated(source, reader);
  } catch (const InvalidJsonString&) {
    raise_translated(source, reader);
  } catch (const io::Utf8DecodeError&) {
    raise_translated(source, reader);
  } catch (const io::SqliteError&) {
    raise_translated(source, reader);
  }
}

// How to open `filepath` (a str, else the package's TypeError), again and again.
OpenBytes file_opener(nanobind::handle filepath);

// A file opened for one pass read under the lock (its reads let the lock go).
class OpenedFile {
 public:
  explicit OpenedFile(nanobind::handle filepath);
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  io::JsonPullReader& reader() { return file_->reader(); }
  template <class Step>
  decltype(auto) run(Step&& step) {
    return translated([&]() -> decltype(auto) { return file_->run(std::forward<Step>(step)); });
  }
  // Closes the file. A second call does nothing.
  void close() { file_.reset(); }

 private:
  std::unique_ptr<JsonFile> file_;
};

// Checks that `filepath` is a str: the package's TypeError otherwise.
void expect_path(nanobind::handle filepath);

}  // namespace pavix::json_i18n::binding
