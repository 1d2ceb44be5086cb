"""The office worker client: a whole DOCX import through a worker beside the same import by
the built-in reader, and how soon a cancelled export lets go of a worker that does not
answer.

The worker is a minimal Python script written to the system temporary directory: it answers
the handshake and serves an extraction with the paragraphs of the generated document (read
once at its start with python-docx, so its own reading is not measured; encoding its frames
is), which is what an external worker that has read the package sends. In one run:

- a generated DOCX of PAVIX_BENCH_WORKER_PARAGRAPHS paragraphs (default 50000):
  import_docx through the worker beside import_docx by the built-in reader (the peer a user
  has without the worker); target: the worker road costs at most 2x the built-in one, the
  frames being the only extra work;
- a reinsertion to a worker that never answers, cancelled from another thread: seconds from
  setting the event to the export's AsyncExportCancelled (target: at most 0.1 s).
The two roads alternate, the order reversed every other round, three rounds; printed: the
median and range of each and the ratio of the medians.
"""

import os
import random
import stat
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

from _measured_run import alternating_rounds, comparison_line, machine_load, sized, timed

PARAGRAPHS = sized(int(os.environ.get("PAVIX_BENCH_WORKER_PARAGRAPHS", "50000")), 50)
ROUNDS = sized(3, 1)


def write_worker(folder: Path) -> Path:
    path = folder / "bench-office-worker"
    path.write_text(WORKER_SOURCE.replace("__PYTHON__", sys.executable), encoding="utf-8")
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return path


WORKER_SOURCE = r"""#!__PYTHON__
import json, os, struct, sys, time
import docx

HEADER = struct.Struct(">4sHHHH16sI")
stdin, stdout = sys.stdin.buffer, sys.stdout.buffer
MODE = os.environ.get("BENCH_MODE", "")
texts = [p.text for p in docx.Document(os.environ["BENCH_DOCX"]).paragraphs] if not MODE else []


def read_exact(n):
    data = b""
    while len(data) < n:
        chunk = stdin.read(n - len(data))
        if not chunk:
            sys.exit(0)
        data += chunk
    return data


def read_frame():
    fields = HEADER.unpack(read_exact(32))
    read_exact(fields[6])
    return fields[3], fields[5]


def frame(kind, rid, payload):
    body = json.dumps(payload, ensure_ascii=False, separators=(",", ":")).encode()
    return HEADER.pack(b"PXO1", 1, 0, kind, 1, rid, len(body)) + body


kind, rid = read_frame()
stdout.write(frame(2, rid, {"required": {}}))
stdout.flush()
while True:
    kind, rid = read_frame()
    if MODE == "silent":
        while True:
            time.sleep(1)
    out = [frame(16, rid, {"required": {"source_fingerprint": "sha256:bench"}})]
    for index, text in enumerate(texts):
        if text.strip():
            out.append(frame(17, rid, {
                "required": {"unit_id": "docx:body:p/%d" % index, "source": text},
                "optional": {"extensions": {"office.part": "word/document.xml"}},
            }))
    out.append(frame(22, rid, {"required": {}}))
    stdout.write(b"".join(out))
    stdout.flush()
"""


def generate_docx(path: Path) -> None:
    import docx

    rng = random.Random(43)
    words = "open save file edit the new copy settings account user profile password".split()
    document = docx.Document()
    for _ in range(PARAGRAPHS):
        text = " ".join(rng.choice(words) for _ in range(rng.randint(4, 20)))
        document.add_paragraph(f"{text} {rng.randint(0, 10**9)}.")
    document.save(path)


def on_backend(backend: str, call):
    """``call`` with PAVIX_OFFICE_BACKEND set to ``backend`` ("" for the default road),
    which every office call reads anew."""

    def run():
        os.environ["PAVIX_OFFICE_BACKEND"] = backend
        try:
            return call()
        finally:
            del os.environ["PAVIX_OFFICE_BACKEND"]

    return run


def main():
    from pavix._formats._shared.office import process as worker  # keeps the persistent worker
    from pavix.data.structure import Data
    from pavix.io.atomic import AsyncExportCancelled
    from pavix.office import OfficeExportOptions, import_docx

    folder = Path(tempfile.gettempdir()) / "pavix-bench-office-worker"
    folder.mkdir(exist_ok=True)
    document = folder / f"paragraphs-{PARAGRAPHS}.docx"
    if not document.exists():
        print(f"generating {document} ...", flush=True)
        generate_docx(document)
    executable = write_worker(folder)
    os.environ["BENCH_DOCX"] = str(document)

    os.environ["PAVIX_OFFICE_WORKER"] = str(executable)
    built_in = on_backend("python", lambda: import_docx(document, progress=False))()
    through_worker = import_docx(document, progress=False)  # the worker starts once
    assert list(through_worker.data) == list(built_in.data)
    units = len(built_in.data)
    seconds = alternating_rounds(
        {
            "through the worker": timed(
                on_backend("", lambda: import_docx(document, progress=False))
            ),
            "built-in reader": timed(
                on_backend("python", lambda: import_docx(document, progress=False))
            ),
        },
        ROUNDS,
    )
    print(f"{units} units, {ROUNDS} rounds; {machine_load()}")
    worker_road, built_in_road = seconds["through the worker"], seconds["built-in reader"]
    print(
        comparison_line(
            "import_docx",
            worker_road,
            built_in_road,
            "built-in",
            "",
            1e3,
            "ms",
            "through the worker",
        )
    )
    ratio = statistics.median(worker_road) / statistics.median(built_in_road)
    print(f"ratio worker/built-in (medians): {ratio:.2f}x (target: at most 2x)")

    os.environ["BENCH_MODE"] = "silent"
    worker._shutdown_worker()
    source = folder / "source.docx"
    source.write_bytes(document.read_bytes())
    cancellation = threading.Event()
    set_at = []

    def cancel():
        time.sleep(0.5)
        set_at.append(time.perf_counter())
        cancellation.set()

    threading.Thread(target=cancel).start()
    try:
        worker.reinsert_with_worker(
            source,
            folder / "out.docx",
            "docx",
            {"u": Data(source="s", target="t")},
            None,
            OfficeExportOptions(),
            cancellation,
        )
    except AsyncExportCancelled:
        latency = time.perf_counter() - set_at[0]
        print(f"cancellation noticed after {latency:.3f} s (target: at most 0.1 s)")


if __name__ == "__main__":
    main()
