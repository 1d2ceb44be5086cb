"""Fuzzes the readers against interpreter code that runs while they read: every public
import with a progress bar whose update, and a second thread, reach the objects the import
is using and call their methods.

    python fuzz/threads.py --minutes N

A reader works on native objects (row readers, unit streams, the PO and interchange readers)
without the interpreter lock. Meanwhile the bar's update runs on the importing thread, and a
second thread runs whenever the lock is free: both find the native objects in the importing
thread's frames (the locals of every frame, and the attributes of the objects found there)
and call their methods (next_row, close, __next__, read_batch, ...) with drawn arguments.
Such a call may be refused with any exception, and the import may then fail with one; a
crash, a SystemError or a hang is a finding.
"""

import faulthandler
import os
import pathlib
import shutil
import sys
import tempfile
import threading

from _driver import run
from hypothesis import strategies as st

from pavix import exporters, importers
from pavix._reading import options as _options
from pavix.data.structure import BaseStructure, Data

_HANG_SECONDS = 120
_NATIVE_MODULES = ("pavix.pavixcore", "pavix._nativeformat")
_METHODS = (
    "next_row",
    "close",
    "__next__",
    "read_batch",
    "read_all",
    "__iter__",
    "__exit__",
    "flush",
    "finish",
    "first_row",
)
# Formats whose files the package writes itself, with the import and the stream that read
# them back.
_FORMATS = {
    "csv": (exporters.export_csv, importers.import_csv, importers.stream_csv),
    "xlsx": (exporters.export_xlsx, importers.import_xlsx, importers.stream_xlsx),
    "json": (exporters.export_json_i18n, importers.import_json_i18n, importers.stream_json_i18n),
    "po": (exporters.export_po, importers.import_po, importers.stream_po),
    "tmx": (exporters.export_tmx, importers.import_tmx, importers.stream_tmx),
    "xlf": (exporters.export_xliff, importers.import_xliff, importers.stream_xliff),
    "pavix": (exporters.export_pavix, importers.import_pavix, importers.stream_pavix),
}
# Unit counts: within one batch, and across several.
_SIZES = (3, 700, 2500)


def _is_native(value):
    return type(value).__module__.startswith(_NATIVE_MODULES)


def _native_objects(frame):
    """The native objects the locals of ``frame`` and its callers hold, directly or as an
    attribute of an object they hold."""
    found = []
    seen = set()

    def take(value):
        if id(value) not in seen and _is_native(value):
            seen.add(id(value))
            found.append(value)

    while frame is not None:
        for value in list(frame.f_locals.values()):
            take(value)
            try:
                attributes = list(vars(value).values())
            except TypeError:
                continue
            for attribute in attributes:
                take(attribute)
        frame = frame.f_back
    return found


# The native methods a run has called, by class and method name (printed at the end).
_touched = set()


def _touch(objects, calls):
    for method_name, argument in calls:
        for target in objects:
            method = getattr(target, method_name, None)
            if method is None:
                continue
            _touched.add(f"{type(target).__qualname__}.{method_name}")
            try:
                if method_name == "read_batch":
                    method(argument)
                elif method_name == "__exit__":
                    method(None, None, None)
                else:
                    method()
            except Exception:
                pass


class _TouchingBar:
    def __init__(self, calls, thread_id):
        self.calls = calls
        self.thread_id = thread_id

    def update(self, count):
        frame = sys._current_frames().get(self.thread_id)
        _touch(_native_objects(frame), self.calls)

    def close(self):
        pass

    def restart(self):
        pass


class _Files:
    """One written file per format and size, made once."""

    def __init__(self, folder):
        self.folder = folder
        self.paths = {}

    def path(self, fmt, size):
        key = (fmt, size)
        if key not in self.paths:
            data = {
                f"u{n}": Data(f"source {n} {{x}} %s <b>b</b>", f"Ziel {n}") for n in range(size)
            }
            document = BaseStructure(source_locale="en", target_locale="de", data=data)
            path = self.folder / f"units{size}.{fmt}"
            _FORMATS[fmt][0](document, path)
            self.paths[key] = path
        return self.paths[key]


calls = st.lists(
    st.tuples(st.sampled_from(_METHODS), st.integers(min_value=-1, max_value=1 << 20)),
    min_size=1,
    max_size=4,
)


def _property(files):
    def body(fmt, size, streamed, bar_calls, thread_calls):
        path = str(files.path(fmt, size))
        _, whole, stream = _FORMATS[fmt]
        reading = threading.get_ident()
        done = threading.Event()

        def toucher():
            while not done.is_set():
                frame = sys._current_frames().get(reading)
                _touch(_native_objects(frame), thread_calls)

        other = threading.Thread(target=toucher) if thread_calls else None
        original_bar = _options._progress_bar
        _options._progress_bar = lambda desc: _TouchingBar(bar_calls, reading)
        if other is not None:
            other.start()
        try:
            if streamed:
                for _ in stream(path).items:
                    pass
            else:
                whole(path, progress=True)
        finally:
            done.set()
            _options._progress_bar = original_bar
            if other is not None:
                other.join()

    strategies = (
        st.sampled_from(sorted(_FORMATS)),
        st.sampled_from(_SIZES),
        st.booleans(),
        calls,
        st.one_of(st.just([]), calls),
    )
    return strategies, body


def main():
    folder = pathlib.Path(tempfile.mkdtemp(prefix="pavix-fuzz-threads-"))
    files = _Files(folder)

    def between_examples():
        # Arms the hang watchdog for the next example.
        faulthandler.dump_traceback_later(_HANG_SECONDS, exit=True)

    try:
        os.chdir(folder)
        status = run(
            {"readers": _property(files)},
            description=__doc__,
            between_examples=between_examples,
        )
        print(f"touched: {len(_touched)} native methods ({', '.join(sorted(_touched))})")
        return status
    finally:
        faulthandler.cancel_dump_traceback_later()
        os.chdir("/")
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
