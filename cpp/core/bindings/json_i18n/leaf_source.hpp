// A JSON i18n file opened for one pass: the text stream (UTF-8, a leading byte-order mark
// dropped, line ends untranslated), the chunk source over it and the pull reader, with the
// reader's failures turned into the interpreter's exceptions.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>

#include "bindings/io/json_stream_reader.hpp"
#include "json_i18n/leaf_walk.hpp"
#include "pavix/io/sqlite_spool.hpp"
#include "pavix/py/error_translation.hpp"

namespace pavix::json_i18n::binding {

// The reader limits as the incremental JSON reader's module constants hold them now.
ReaderLimits current_limits();

// Runs `step`, turning the engine's failures into the errors raised for them: a reader failure
// into json.JSONDecodeError over the chunk `buffer` at `position`, a string the decoder must
// judge into the decoder's own error, a database failure into the sqlite3 module's error.
// Other engine errors of pavix/common/errors.hpp pass on unchanged.
[[noreturn]] void raise_translated(const io::binding::StreamChunkSource* source,
                                   const io::JsonPullReader* reader);

template <class Step>
decltype(auto) translated(const io::binding::StreamChunkSource* source,
                          const io::JsonPullReader* reader, Step&& step) {
  try {
    return step();
  } catch (const io::JsonReadError&) {
    raise_translated(source, reader);
  } catch (const InvalidJsonString&) {
    raise_translated(source, reader);
  } catch (const io::SqliteError&) {
    raise_translated(source, reader);
  }
}

class OpenedFile {
 public:
  // Opens `filepath`, which must be a str (the package's TypeError otherwise).
  explicit OpenedFile(nanobind::handle filepath);
  ~OpenedFile();  // closes the stream, ignoring errors
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  io::JsonPullReader& reader() { return reader_; }
  const io::binding::StreamChunkSource& source() const { return source_; }
  template <class Step>
  decltype(auto) run(Step&& step) {
    return translated(&source_, &reader_, std::forward<Step>(step));
  }
  // Closes the stream; its error propagates. A second call does nothing.
  void close();

 private:
  nanobind::object file_;
  io::binding::StreamChunkSource source_;
  io::JsonPullReader reader_;
};

// Checks that `filepath` is a str: the package's TypeError otherwise.
void expect_path(nanobind::handle filepath);

}  // namespace pavix::json_i18n::binding
