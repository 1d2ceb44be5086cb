"""Ctrl-C and a cancelled task while a writer is writing its output: every writer and
regeneration, given a document held in memory or a stream, stops within a batch and leaves the
previous output as it was, with nothing left behind.

Each run is a child process. It first writes the output once, to learn how many bytes the
write fills in the files it writes (its staged output, and for the writers whose write goes
through files of the temporary folder, those). Then it writes again over a previous output,
while a watcher thread polls those files: once they hold a share of that (an eighth), the
watcher sends SIGINT to its own process, or cancels the task awaiting the writer's awaitable
twin, and it goes on polling. A writer that stops within a batch has written little more
when it raises; one that looks for the signal only at its end would fill the files to the
full size first (a writer that keeps the interpreter lock without a turn between batches
would not even let the watcher look before that).

A phase that writes nothing (an eager TMX or XLIFF export converts every unit before its
first byte) is watched by the work itself instead: the processor time the write has taken,
the process's less the watcher's own, which grows only while the writer runs."""

import os
import textwrap
from pathlib import Path

import pytest
from reporting_child import run_reporting_child
from writer_table import ASYNC_WRITERS, SUFFIXES, WRITERS

TESTS = str(Path(__file__).resolve().parent)
UNITS = 40000
# An Office part holds at most 8 MiB once rewritten (OfficeExportOptions.max_unit_bytes).
OFFICE_UNITS = 12000
# Writers whose write goes through files of the temporary folder before the output: the XLSX
# writer's rows. (The IDML exporter's rewritten Stories wait there too, but its output is
# the package they are packed into, which the signal is to come in the middle of.)
THROUGH_TEMPORARY_FILES = {"xlsx"}

CHILD = textwrap.dedent(
    """
    import asyncio, functools, json, os, signal, sys, threading, time
    sys.path.insert(0, {tests!r})
    import writer_table

    # A pytest started in the background hands its children an ignored SIGINT: the signal
    # this child sends itself must raise KeyboardInterrupt however the suite was started.
    signal.signal(signal.SIGINT, signal.default_int_handler)

    # One processor for the writer and the watcher: the watcher then looks after every slice
    # of the writer's work, however busy the machine is, rather than when it gets a processor.
    processors = sorted(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {{processors[os.getpid() % len(processors)]}})
    # A thread waiting for the interpreter lock asks for it after this long (5 ms by default):
    # the writer's turns between batches then hand it over within a fraction of a batch.
    sys.setswitchinterval(0.0002)
    name, mode, action, units = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    folders = sys.argv[5].split(os.pathsep)
    inputs, out = sys.argv[6], sys.argv[7]
    measure, fraction, digests = sys.argv[8], float(sys.argv[9]), int(sys.argv[10])
    awaited = action == "cancel"
    texts = functools.partial(writer_table.varied_texts, digests=digests)
    if mode == "eager":
        prepare = writer_table.prepare_awaited if awaited else writer_table.prepare
        call = prepare(name, inputs, units, texts=texts)
    else:
        call = writer_table.prepare_streamed(name, inputs, units, texts=texts, awaited=awaited)
    suffix = writer_table.SUFFIXES[name]


    class Watch:
        # Bytes the write has put in the watched folders' files: the most each file (by its
        # inode) held, so that files made and closed one after another all count; a sparse
        # file counts what it holds, not its length. Or, measured by "work", the processor
        # seconds the process has spent since the watch began, less the watcher's own (the
        # bytes are looked at all the same, to know when the output got its first).
        def __init__(self):
            self.held = {{}}  # (device, inode) -> [bytes, in the output's folder]
            self.at = None
            self.at_output = None
            # What was written when the signal reached the call: at once for SIGINT, when the
            # event loop ran the cancel for a task (a busy machine may run it late).
            self.delivered = None
            self.delivered_output = None
            self.done = False
            self.fire = None
            self.threshold = None
            self.started = None
            self.watcher_seconds = 0.0
            self.work_before_output = None  # the work done when the output got its first byte
            self.thread = threading.Thread(target=self.run, daemon=True)

        def start(self):
            self.started = time.process_time()
            self.thread.start()

        def look(self):
            for entry in os.listdir("/proc/self/fd"):
                try:
                    path = os.readlink(f"/proc/self/fd/{{entry}}")
                    if not path.startswith(tuple(folders)):
                        continue
                    status = os.stat(f"/proc/self/fd/{{entry}}")
                except OSError:
                    continue  # closed meanwhile
                held = self.held.setdefault((status.st_dev, status.st_ino), [0, False])
                held[0] = max(held[0], status.st_blocks * 512)
                held[1] = path.startswith(out)

        def written(self):
            self.look()
            if measure == "work":
                return time.process_time() - self.started - self.watcher_seconds
            return sum(size for size, _ in self.held.values())

        def output_written(self):
            return sum(size for size, in_output in self.held.values() if in_output)

        def deliver(self):
            self.delivered = self.written()
            self.delivered_output = self.output_written()

        def run(self):
            while not self.done:
                self.watcher_seconds = time.thread_time()
                written = self.written()
                if self.work_before_output is None and self.output_written() > 0:
                    self.work_before_output = written
                if self.fire is not None and self.at is None and written >= self.threshold:
                    self.at = written
                    self.at_output = self.output_written()
                    self.fire()
            self.watcher_seconds = time.thread_time()

        def stop(self):
            self.done = True
            self.thread.join()
            return self.written()


    def run(watch, write, target):
        # The outcome's class name; the watcher runs for the whole call.
        watch.start()
        try:
            if not awaited:
                write(target)
                return "finished"

            async def main():
                loop = asyncio.get_running_loop()
                task = asyncio.ensure_future(write(target))
                if watch.threshold is not None:

                    def cancel():
                        watch.deliver()
                        task.cancel()

                    watch.fire = lambda: loop.call_soon_threadsafe(cancel)
                await task

            asyncio.run(main())
            return "finished"
        except BaseException as error:
            return type(error).__name__
        finally:
            watch.written_after = watch.stop()


    first_output = os.path.join(out, "first" + suffix)
    if measure == "work":
        # The first write also loads what every later one finds loaded: its work is not theirs.
        run(Watch(), call, first_output)
        os.remove(first_output)
    reference = Watch()
    first = run(reference, call, first_output)
    full = reference.written_after
    threshold = full * fraction
    if measure == "work":
        # The work before the first byte of the output, the share of it the signal waits for.
        full = reference.work_before_output
        threshold = full * fraction
    elif measure == "packing":
        # The bytes of the files of the temporary folder (the rows), then the share of the
        # output's (the package); judged by the package alone.
        rows = full - reference.output_written()
        full -= rows
        threshold = rows + full * fraction
    os.remove(first_output)
    target = os.path.join(out, "output" + suffix)
    with open(target, "wb") as previous:
        previous.write(b"previous output")
    os.chmod(target, 0o640)
    descriptors = len(os.listdir("/proc/self/fd"))
    watch = Watch()
    watch.threshold = threshold
    if not awaited:

        def interrupt():
            watch.deliver()
            os.kill(os.getpid(), signal.SIGINT)

        watch.fire = interrupt
    outcome = run(watch, call, target)
    with open(target, "rb") as left:
        kept = left.read() == b"previous output"
    if measure == "packing":
        watch.at, watch.written_after = watch.at_output, watch.output_written()
        watch.delivered = watch.delivered_output
    print(json.dumps({{
        "first": first,
        "outcome": outcome,
        "full": full,
        "at": watch.at,
        "at_output": watch.at_output,
        "delivered": watch.delivered,
        "written": watch.written_after,
        "kept": kept,
        "mode": oct(os.stat(target).st_mode & 0o777),
        "descriptors": len(os.listdir("/proc/self/fd")) - descriptors,
    }}))
    """
)


# Runs of a child whose watcher looked too late, at most: a watcher starved by a loaded machine
# may look only once the output is nearly whole, and such a run shows nothing of the writer.
WATCH_ATTEMPTS = 3


def run_child(
    tmp_path, name, mode, action, units=None, measure="bytes", at=1 / 8, digests=4, seen=3 / 4
):
    """The child's report, signalled once `measure` (bytes written or work done) reached the
    fraction `at` of what the whole write takes, and what it left in the output and temporary
    folders. A run whose watcher first looked past the fraction `seen` of the whole is run
    again, up to WATCH_ATTEMPTS runs; the last one is returned whatever it shows."""
    if units is None:
        units = OFFICE_UNITS if name in ("docx", "pptx") else UNITS
    for attempt in range(WATCH_ATTEMPTS):
        folder = tmp_path / f"run{attempt}"
        temporary, inputs, out = (folder / part for part in ("tmp", "inputs", "out"))
        for made in (temporary, inputs, out):
            made.mkdir(parents=True)
        watched = [str(out)] + ([str(temporary)] if name in THROUGH_TEMPORARY_FILES else [])
        report, _ = run_reporting_child(
            CHILD.format(tests=TESTS),
            [
                name,
                mode,
                action,
                units,
                os.pathsep.join(watched),
                inputs,
                out,
                measure,
                at,
                digests,
            ],
            temporary,
        )
        if report["at"] is not None and report["at"] <= report["full"] * seen:
            break
    return report, sorted(os.listdir(out)), sorted(os.listdir(temporary))


# The JSON document dump takes a document held in memory only; it and a document's own
# exports have no awaitable twin.
CASES = [
    pytest.param(name, mode, action, id=f"{name}-{mode}-{action}")
    for name in sorted(WRITERS)
    for mode in ("eager", "streamed")
    for action in ("sigint", "cancel")
    if (action == "sigint" or name in ASYNC_WRITERS) and (mode == "eager" or name != "json_dump")
]
OUTCOMES = {"sigint": "KeyboardInterrupt", "cancel": "CancelledError"}


def test_every_writer_but_a_few_has_an_awaitable_twin():
    assert set(WRITERS) - set(ASYNC_WRITERS) == {"json_dump", "document_tmx", "document_xliff"}


def assert_stopped_within_a_batch(report, output, temporary, name, action, share=1 / 2, seen=3 / 4):
    """The write raised what the signal raises, having done at most `share` of what was left
    to do once the signal reached it, and left the previous output and nothing else; the
    signal came by `seen` of the whole."""
    assert report["first"] == "finished"
    assert report["outcome"] == OUTCOMES[action]
    assert report["kept"] and report["mode"] == "0o640"
    assert output == ["output" + SUFFIXES[name]]
    assert temporary == []
    assert report["descriptors"] == 0
    full, at, written = report["full"], report["at"], report["written"]
    delivered = report["delivered"]
    # The watcher could look while the files were filling, not only once they were full...
    assert at is not None and at <= full * seen, report
    # ...and the writer stopped well before it had written everything.
    assert delivered is not None, report
    assert written <= delivered + (full - delivered) * share, report


@pytest.mark.parametrize(("name", "mode", "action"), CASES)
def test_a_signal_during_the_write_out_stops_it_within_a_batch(tmp_path, name, mode, action):
    report, output, temporary = run_child(tmp_path, name, mode, action)
    assert_stopped_within_a_batch(report, output, temporary, name, action)


@pytest.mark.parametrize("action", ["sigint", "cancel"])
def test_a_signal_while_a_large_workbook_is_packed_stops_the_packing_within_a_batch(
    tmp_path, action
):
    # Its rows fill the temporary folder's file first, then the package is written: the signal
    # comes once the output holds 80 % of the package, judged by the package's bytes alone.
    report, output, temporary = run_child(
        tmp_path,
        "xlsx",
        "streamed",
        action,
        units=400000,
        measure="packing",
        at=0.8,
        digests=1,
        seen=0.9,
    )
    assert_stopped_within_a_batch(report, output, temporary, "xlsx", action, seen=0.9)
    assert report["at_output"] > 0, report


@pytest.mark.parametrize(("action", "at"), [("sigint", 0.2), ("sigint", 0.5), ("cancel", 0.2)])
@pytest.mark.parametrize("name", ["tmx", "xliff"])
def test_a_signal_while_a_document_is_converted_for_its_export_stops_it_within_a_batch(
    tmp_path, name, action, at
):
    # An eager export converts every unit of a large document (about half a second of work)
    # before it writes a byte: the signal comes at a share of that work, and the export stops
    # within a batch (a few milliseconds), long before its first byte.
    report, output, temporary = run_child(
        tmp_path, name, "eager", action, units=200000, measure="work", at=at
    )
    assert_stopped_within_a_batch(report, output, temporary, name, action, share=1 / 4)
    assert report["at_output"] == 0, report
