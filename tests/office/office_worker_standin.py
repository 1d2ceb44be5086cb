"""A stand-in office worker for the worker client's tests.

The stand-in is a small standard-library script (it does not import pavix) written into a
temporary folder, made executable and selected through PAVIX_OFFICE_WORKER. It speaks the
frame protocol on its standard pipes and is steered by environment variables that the child
inherits:

- STANDIN_LOG: a file the stand-in appends one JSON line to per frame it receives
  (type, request id, flags, version, payload) and one line {"pid": ...} when it starts;
- STANDIN_MODE: how it misbehaves (see MODES in the script);
- STANDIN_REPLY: a JSON file, read at each request, with the frames it answers with, a list of
  {"type": n, "payload": {...}} (optional "id": "other" for a foreign request id, "raw":
  hex bytes sent as they are), the default being a DOCUMENT_START, the units of
  STANDIN_UNITS as UNIT frames, and DONE for an extraction, RESULT and DONE for a
  reinsertion (which also copies the source package to the output path).
"""

from __future__ import annotations

import contextlib
import json
import os
import stat
import sys
from collections.abc import Iterator
from pathlib import Path

import pytest

SCRIPT = r"""#!__PYTHON__
import json, os, signal, struct, subprocess, sys, time, uuid, shutil

HEADER = struct.Struct(">4sHHHH16sI")
MODE = os.environ.get("STANDIN_MODE", "")
LOG = os.environ.get("STANDIN_LOG")
stdin = sys.stdin.buffer
stdout = sys.stdout.buffer


def log(entry):
    if LOG:
        with open(LOG, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


def read_exact(n):
    data = b""
    while len(data) < n:
        chunk = stdin.read(n - len(data))
        if not chunk:
            if MODE == "linger":  # stays after its input ends, until it is terminated
                hang()
            sys.exit(0)
        data += chunk
    return data


def read_frame():
    magic, major, minor, kind, flags, rid, length = HEADER.unpack(read_exact(32))
    payload = json.loads(read_exact(length).decode("utf-8")) if length else None
    log({"type": kind, "id": str(uuid.UUID(bytes=rid)), "flags": flags,
         "version": [major, minor], "payload": payload})
    return kind, rid, payload


def send(kind, rid, payload, magic=b"PXO1", major=1):
    body = json.dumps(payload, ensure_ascii=False).encode("utf-8")
    stdout.write(HEADER.pack(magic, major, 0, kind, 1, rid, len(body)) + body)
    stdout.flush()


def hang():
    while True:
        time.sleep(1)


def reply(rid, frames):
    for frame in frames:
        if "raw" in frame:
            stdout.write(bytes.fromhex(frame["raw"]))
            stdout.flush()
            continue
        if "stderr_bytes" in frame:
            sys.stderr.buffer.write(b"e" * (frame["stderr_bytes"] - 4) + b"TAIL")
            sys.stderr.flush()
            continue
        if frame.get("exit") is not None:
            sys.exit(frame["exit"])
        if frame.get("hang"):
            hang()
        frame_rid = uuid.uuid4().bytes if frame.get("id") == "other" else rid
        send(frame["type"], frame_rid, frame["payload"])


def default_reply(kind, request):
    units_file = os.environ.get("STANDIN_UNITS")
    if kind == 3:
        frames = [{"type": 16, "payload": {"required": {"source_fingerprint": "sha256:standin"}}}]
        units = json.load(open(units_file, encoding="utf-8")) if units_file else []
        frames += [{"type": 17, "payload": unit} for unit in units]
        return frames + [{"type": 22, "payload": {"required": {}}}]
    required = request["required"]
    shutil.copyfile(required["source_path"], required["output_path"])
    size = os.path.getsize(required["output_path"])
    return [
        {"type": 20, "payload": {"required": {"units_written": request["units"],
                                               "source_fingerprint": "sha256:standin",
                                               "output_bytes": size}}},
        {"type": 22, "payload": {"required": {}}},
    ]


def main():
    if MODE == "ignore_term" or os.environ.get("STANDIN_IGNORE_TERM"):
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    log({"pid": os.getpid(), "argv": sys.argv[1:]})
    if MODE == "command":
        sys.stdout.buffer.write(b"o" * int(os.environ.get("STANDIN_STDOUT_BYTES", "0")))
        sys.stdout.flush()
        data = sys.stdin.buffer.read()
        said = os.environ.get("STANDIN_STDERR", "").encode()
        sys.stderr.buffer.write(said + b"stdin=%d" % len(data))
        sys.stderr.flush()
        if os.environ.get("STANDIN_SLEEP"):
            time.sleep(float(os.environ["STANDIN_SLEEP"]))
        sys.exit(int(os.environ.get("STANDIN_STATUS", "0")))
    if MODE == "exit_early":
        sys.stderr.write("cannot start: missing runtime\n")
        sys.exit(3)
    if MODE == "grandchild":
        # A grandchild inherits the pipes and keeps them open long after the worker ends.
        subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60) # grandchild"])
    kind, rid, payload = read_frame()
    if MODE == "hang_hello":
        hang()
    if MODE == "bad_magic":
        return send(2, rid, {}, magic=b"XXXX", major=2)
    if MODE == "bad_version":
        return send(2, rid, {}, major=2)
    if MODE == "truncated":
        stdout.write(b"PXO1\x00\x01")
        stdout.flush()
        return
    if MODE == "flood":
        sys.stderr.buffer.write(b"x" * (1024 * 1024 - 4) + b"LAST")
        sys.stderr.flush()
        stdout.write(HEADER.pack(b"PXO1", 1, 0, 2, 1, rid, 100) + b"{}")
        stdout.flush()
        return
    if MODE == "error_hello":
        return send(21, rid, {"required": {"message": "no"}})
    send(2, uuid.uuid4().bytes if MODE == "foreign_ready" else rid, {"required": {}})
    while True:
        kind, rid, request = read_frame()
        units = 0
        if kind == 4:
            while True:
                more, _, _ = read_frame()
                if more == 6:
                    break
                units += 1
            request["units"] = units
        reply_file = os.environ.get("STANDIN_REPLY")
        if reply_file and os.path.exists(reply_file):
            frames = json.load(open(reply_file, encoding="utf-8"))
        else:
            frames = default_reply(kind, request)
        reply(rid, frames)


main()
"""


def write_standin(folder: Path, python: str) -> Path:
    """The stand-in worker as an executable file in ``folder``."""
    path = folder / "pavix-office"
    path.write_text(SCRIPT.replace("__PYTHON__", python), encoding="utf-8")
    path.chmod(path.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return path


def read_log(path: Path) -> list[dict]:
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()]


def frames_of(entries: list[dict]) -> list[dict]:
    return [entry for entry in entries if "type" in entry]


def starts_of(entries: list[dict]) -> list[int]:
    return [entry["pid"] for entry in entries if "pid" in entry]


def process_state(pid: int) -> str | None:
    """The state letter of a process in the process table (Z for a zombie), or None."""
    try:
        text = Path(f"/proc/{pid}/stat").read_text()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return text.rsplit(")", 1)[1].split()[0]


def processes_running(fragment: str) -> list[int]:
    """Live processes whose command line holds ``fragment``, from the process table."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode()
        except OSError:
            continue
        if fragment in command and process_state(int(entry.name)) not in (None, "Z"):
            found.append(int(entry.name))
    return found


class StandIn:
    """The stand-in's files and switches for one test."""

    def __init__(self, folder: Path, monkeypatch: pytest.MonkeyPatch, python: str) -> None:
        self.folder = folder
        self.path = write_standin(folder, python)
        self.log = folder / "frames.jsonl"
        self.monkeypatch = monkeypatch
        monkeypatch.setenv("PAVIX_OFFICE_WORKER", str(self.path))
        monkeypatch.setenv("STANDIN_LOG", str(self.log))
        monkeypatch.delenv("STANDIN_MODE", raising=False)
        # A running stand-in reads the reply file at each request, so a test can change
        # what a worker that is already idle answers next.
        monkeypatch.setenv("STANDIN_REPLY", str(folder / "reply.json"))
        monkeypatch.delenv("STANDIN_UNITS", raising=False)

    def mode(self, name: str) -> None:
        self.monkeypatch.setenv("STANDIN_MODE", name)

    def reply(self, frames: list[dict]) -> None:
        (self.folder / "reply.json").write_text(json.dumps(frames), encoding="utf-8")

    def units(self, payloads: list[dict]) -> None:
        path = self.folder / "units.json"
        path.write_text(json.dumps(payloads, ensure_ascii=False), encoding="utf-8")
        self.monkeypatch.setenv("STANDIN_UNITS", str(path))

    def entries(self) -> list[dict]:
        return read_log(self.log)

    def frames(self) -> list[dict]:
        return frames_of(self.entries())

    def starts(self) -> list[int]:
        return starts_of(self.entries())


def retire_worker() -> None:
    """Ends the persistent worker of this process, so no test leaves one behind."""
    from pavix._formats._shared.office import process

    with process._WORKER_LOCK:
        session, process._PERSISTENT_WORKER = process._PERSISTENT_WORKER, None
    if session is not None:
        with contextlib.suppress(Exception):
            session.terminate()


def standin_session(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Iterator[StandIn]:
    """The body of a test's ``standin`` fixture: no worker before it, none after it."""
    retire_worker()
    yield StandIn(tmp_path, monkeypatch, sys.executable)
    retire_worker()
