"""A child process that runs one JSON i18n call while a second thread finds the native object
the call is using (among the local values of the calling thread's frames) and closes it.

    python closing_mid_call.py <scenario> <folder>

The call is held mid-way by an event it cannot pass alone: a named pipe it reads (the
closer opens the pipe's other end, so the reader is known to be inside its read, tries the
close, then writes the content and puts a new pipe under the name for the call's next read)
or a unit generator that waits for the closer. Prints one
JSON line: the outcome of every close tried and what the call gave. A crash shows in the exit
status.
"""

import json
import os
import sys
import threading
from pathlib import Path

from pavix.pavixcore.exporters_json_i18n import Spool
from pavix.pavixcore.json_i18n import JsonI18nIndex
from pavix.pavixcore.json_regen import JsonRegeneration

import pavix.exporters
import pavix.parse
from pavix.data.structure import Data, StreamingStructure
from pavix.exporters.json_i18n_regen import regenerate_json_i18n

SOURCE = {"greeting": "Hello", "menu": {"open": "Open", "save": "Save"}}
TARGET = {"greeting": "Hallo", "menu": {"open": "Öffnen", "save": "Speichern"}}
MULTILINGUAL = {"en": SOURCE, "de": TARGET}


def held_object(thread_id, kind):
    """The first value of type ``kind`` among the locals of the thread's frames, innermost
    first (looking into tuples too, which hold a call's packed arguments)."""
    frame = sys._current_frames().get(thread_id)
    while frame is not None:
        for value in list(frame.f_locals.values()):
            for candidate in value if type(value) is tuple else (value,):
                if type(candidate) is kind:
                    return candidate
        frame = frame.f_back
    return None


def try_close(found, outcomes):
    try:
        found.close()
    except RuntimeError as error:
        outcomes.append(str(error))
    else:
        outcomes.append("closed")


class PipeFeeder(threading.Thread):
    """Opens the pipe for writing once per time the call opens it for reading; while the call
    waits on it, closes the ``kind`` object the call holds, if any, then writes the content."""

    def __init__(self, pipe, content, kind, caller):
        super().__init__()
        self.pipe, self.content, self.kind, self.caller = pipe, content, kind, caller
        self.done = threading.Event()
        self.outcomes = []

    def run(self):
        while True:
            descriptor = os.open(self.pipe, os.O_WRONLY)  # returns once a reader has opened
            try:
                if self.done.is_set():
                    return
                found = held_object(self.caller, self.kind)
                if found is not None:
                    try_close(found, self.outcomes)
                os.write(descriptor, self.content.encode())
                # A new pipe under the name before this reader sees its end: the call's next
                # open meets the next round, never this one's writer.
                os.unlink(self.pipe)
                os.mkfifo(self.pipe)
            finally:
                os.close(descriptor)

    def stop(self):
        """After the call: a reader of our own lets a waiting open return."""
        self.done.set()
        reader = os.open(self.pipe, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self.join()
        finally:
            os.close(reader)


def through_pipe(folder, content, kind, call):
    pipe = folder / "pipe.json"
    os.mkfifo(pipe)
    feeder = PipeFeeder(pipe, json.dumps(content, ensure_ascii=False), kind, threading.get_ident())
    feeder.start()
    try:
        try:
            result = call(str(pipe))
        except Exception as error:  # the call may refuse; it must not crash
            result = f"{type(error).__name__}: {error}"
    finally:
        feeder.stop()
    return feeder.outcomes, result


def texts(document):
    return {
        key: [unit.source, unit.target, {k: t.text for k, t in unit.targets.items()}]
        for key, unit in document.data.items()
    }


def index_of_target_file(folder):
    source = folder / "en.json"
    source.write_text(json.dumps(SOURCE), encoding="utf-8")

    def call(pipe):
        return texts(pavix.parse.json_i18n(str(source), "en", "de", pipe, progress=False))

    return through_pipe(folder, TARGET, JsonI18nIndex, call)


def index_of_locale_roots(folder):
    def call(pipe):
        return texts(pavix.parse.json_i18n(pipe, progress=False))

    return through_pipe(folder, MULTILINGUAL, JsonI18nIndex, call)


def regeneration(folder):
    original = folder / "en.json"
    original.write_text(json.dumps(SOURCE), encoding="utf-8")
    document = pavix.parse.json_i18n(str(original), "en", progress=False)
    for unit in document.data.values():
        unit.target = unit.source.upper()
    output = folder / "de.json"

    def call(pipe):
        regenerate_json_i18n(document, pipe, str(output), target_locale="de")
        return json.loads(output.read_text(encoding="utf-8"))

    return through_pipe(folder, SOURCE, JsonRegeneration, call)


def export_spool(folder):
    caller = threading.get_ident()
    reached, closed = threading.Event(), threading.Event()
    outcomes = []

    def items():
        for number in range(300):
            if number == 200:  # the first batch is in the spool, the call goes on
                reached.set()
                closed.wait()
            yield f"section.key{number}", Data(source=f"Text {number}", target=f"Text {number}")

    def closer():
        reached.wait()
        try_close(held_object(caller, Spool), outcomes)
        closed.set()

    document = StreamingStructure(source_locale="en", target_locale="de", items=items())
    thread = threading.Thread(target=closer)
    thread.start()
    output = folder / "out.json"
    try:
        pavix.exporters.export_json_i18n(document, str(output), nested=True)
        result = json.loads(output.read_text(encoding="utf-8"))
    except Exception as error:
        result = f"{type(error).__name__}: {error}"
    finally:
        thread.join()
    return outcomes, result


SCENARIOS = {
    "index_of_target_file": index_of_target_file,
    "index_of_locale_roots": index_of_locale_roots,
    "regeneration": regeneration,
    "export_spool": export_spool,
}

if __name__ == "__main__":
    outcomes, result = SCENARIOS[sys.argv[1]](Path(sys.argv[2]))
    print(json.dumps({"outcomes": outcomes, "result": result}, ensure_ascii=False))
