"""PO, TMX and XLIFF imports whose temporary folder refuses the unit ID registry's file (a
catalogue of more ids than memory keeps moves the registry there): the error names the file
being read and the temporary folder, and the failed read keeps no descriptor and leaves no
file. The folder is a small tmpfs where this process may mount one, else a file-size limit
makes every write past it fail the same way. Each read runs in a child process."""

import errno
import json
import os
import subprocess
import sys

import pytest

UNITS = 20000  # past the ids the registry keeps in memory

CHILD = """
import json
import os
import resource
import signal
import sys
from pavix import importers

fmt, path, folder, limited = sys.argv[1:]
if limited == "1":
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails with EFBIG
    resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))
read = getattr(importers, "import_" + fmt)
stream = getattr(importers, "stream_" + fmt)
descriptors = sorted(os.listdir("/proc/self/fd"))
errors = []
for run in (lambda: read(path, progress=False), lambda: list(stream(path).items)):
    try:
        run()
        errors.append(None)
    except OSError as error:
        errors.append(str(error))
print(json.dumps({
    "errors": errors,
    "descriptors kept": sorted(set(os.listdir("/proc/self/fd")) - set(descriptors)),
    "left": os.listdir(folder),
}))
"""


def write_po(path):
    entries = "".join(f'msgid "Source {n}"\nmsgstr "Ziel {n}"\n\n' for n in range(UNITS))
    path.write_text('msgid ""\nmsgstr ""\n"Language: de\\n"\n\n' + entries, encoding="utf-8")


def write_tmx(path):
    units = "".join(
        f'<tu tuid="u{n}"><tuv xml:lang="en"><seg>Source {n}</seg></tuv>'
        f'<tuv xml:lang="de"><seg>Ziel {n}</seg></tuv></tu>'
        for n in range(UNITS)
    )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header srclang="en" '
        'datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t" '
        f'creationtoolversion="1" o-tmf="t"/><body>{units}</body></tmx>',
        encoding="utf-8",
    )


def write_xliff(path):
    units = "".join(
        f'<trans-unit id="u{n}"><source>Source {n}</source><target>Ziel {n}</target></trans-unit>'
        for n in range(UNITS)
    )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><xliff version="1.2" '
        'xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="f" '
        f'source-language="en" target-language="de" datatype="plaintext"><body>{units}'
        "</body></file></xliff>",
        encoding="utf-8",
    )


@pytest.fixture
def full_folder(tmp_path):
    """(the temporary folder, whether a file-size limit stands in for a full one)."""
    folder = tmp_path / "temporary"
    folder.mkdir()
    mounted = subprocess.run(
        ["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", str(folder)], capture_output=True
    )
    yield folder, mounted.returncode != 0
    if mounted.returncode == 0:
        subprocess.run(["umount", str(folder)], check=True)


@pytest.mark.parametrize(
    ("fmt", "write", "suffix"),
    [("po", write_po, "po"), ("tmx", write_tmx, "tmx"), ("xliff", write_xliff, "xlf")],
)
def test_a_refused_registry_file_names_the_file_read_and_the_folder(
    tmp_path, full_folder, fmt, write, suffix
):
    folder, limited = full_folder
    path = tmp_path / f"big.{suffix}"
    write(path)
    environment = dict(os.environ, TMPDIR=str(folder))
    child = subprocess.run(
        [sys.executable, "-c", CHILD, fmt, str(path), str(folder), "1" if limited else "0"],
        capture_output=True,
        text=True,
        env=environment,
        timeout=300,
    )
    assert child.returncode == 0, child.stderr
    report = json.loads(child.stdout.splitlines()[-1])
    cause = errno.EFBIG if limited else errno.ENOSPC
    message = (
        f"cannot read {path}: the unit ID registry's file in the temporary folder {folder}"
        f" failed: {os.strerror(cause)} (os error {cause})"
    )
    assert report == {"errors": [message, message], "descriptors kept": [], "left": []}
