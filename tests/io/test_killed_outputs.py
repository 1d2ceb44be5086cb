"""A process killed (SIGKILL) while a writer or a spooling reader runs leaves nothing behind:
neither in the temporary folder nor beside the target. Each run is a child process that
kills itself while the operation is under way; the folders are checked afterwards."""

import os
import signal
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest
from writer_table import SUFFIXES, WRITERS

TESTS = str(Path(__file__).resolve().parent)
# Large enough that every operation is still running when the child kills itself.
UNITS = 20000
KILL_AFTER_SECONDS = (0.05, 0.4)

CHILD = textwrap.dedent(
    """
    import os, signal, sys, tempfile, threading, time
    # The interpreter probes its temporary folder with a named file on first use: a kill in
    # that moment would leave the probe's file, which is none of the operation's.
    tempfile.tempdir = os.environ["TMPDIR"]
    sys.path.insert(0, {tests!r})
    from writer_table import prepare
    name, inputs, target, delay = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    if name == "html_reader":
        from pavix.parsers.html import HtmlExtractor
        page = os.path.join(inputs, "page.html")
        with open(page, "w", encoding="utf-8") as stream:
            stream.write("<blockquote>" + "<p>Para <b>b</b></p>" * {units} + "</blockquote>")
        run = lambda: list(HtmlExtractor(page)._extract())
    elif name == "target_split":
        from pavix.data.structure import Data, StreamingStructure, TargetData
        from pavix.data.targets import StreamingTargetSplit
        def items():
            for n in range({units}):
                targets = {{"de": TargetData(f"Hallo {{n}}"), "fr": TargetData(f"Salut {{n}}")}}
                yield f"u{{n}}", Data(f"Hello {{n}}", targets=targets)
        def run():
            document = StreamingStructure(
                source_locale="en", target_locale=None, items=items(), target_locales=("de", "fr")
            )
            with StreamingTargetSplit(document, ("de", "fr")) as documents:
                while True:  # the spools stay open until the kill
                    for split in documents.values():
                        list(split.items)
    elif name == "parse_bytes":
        from pathlib import Path
        from pavix import Pavix
        from writer_table import _po, source_texts
        payload = _po(Path(inputs), source_texts({units})).read_bytes()
        def run():
            while True:  # the payload is on disk during every read
                Pavix.parse_bytes(payload)
    elif name == "office_bytes":
        from pathlib import Path
        from pavix.office import import_docx
        from writer_table import _docx, source_texts
        package = _docx(Path(inputs), source_texts({units})).read_bytes()
        def run():
            while True:  # the copy of the package is on disk during every read
                import_docx(package, progress=False)
    else:
        write = prepare(name, inputs, units={units})
        run = lambda: write(target)
    threading.Timer(delay, lambda: os.kill(os.getpid(), signal.SIGKILL)).start()
    run()
    time.sleep(60)  # the timer ends the process whether or not the operation finished
    """
)


# Besides the writers: the readers and the steps that spool to temporary files.
SPOOLING = ["html_reader", "office_bytes", "parse_bytes", "target_split"]


@pytest.mark.parametrize("name", [*sorted(WRITERS), *SPOOLING])
def test_a_killed_operation_leaves_nothing_behind(tmp_path, name):
    temporary = tmp_path / "tmp"
    out = tmp_path / "out"
    inputs = tmp_path / "inputs"
    for folder in (temporary, out, inputs):
        folder.mkdir()
    target = out / ("target" + SUFFIXES.get(name, ".out"))
    script = CHILD.format(tests=TESTS, units=UNITS)
    environment = {**os.environ, "TMPDIR": str(temporary)}
    for delay in KILL_AFTER_SECONDS:
        done = subprocess.run(
            [sys.executable, "-c", script, name, str(inputs), str(target), str(delay)],
            env=environment,
            check=False,
            timeout=120,
        )
        assert done.returncode == -signal.SIGKILL
        assert os.listdir(temporary) == []
        assert os.listdir(out) in ([], [target.name])


# One file per target locale into a folder: the child dies once every file of the set is
# written and none is published yet, the most a killed set can leave.
SET_CHILD = textwrap.dedent(
    """
    import contextlib, os, signal, sys
    import pavix._formats._shared.locale_outputs as locale_outputs
    from pavix.data.structure import BaseStructure, Data, TargetData
    from pavix.parse import write
    name, target, die = sys.argv[1], sys.argv[2], sys.argv[3] == "die"
    if sys.argv[4] == "named":  # as where files without a name cannot be made
        locale_outputs.unnamed_file = lambda *arguments: None
    staged = locale_outputs.staged_locale_outputs

    @contextlib.contextmanager
    def dying(directory):
        with staged(directory) as staging:
            yield staging
            if die:
                os.kill(os.getpid(), signal.SIGKILL)

    locale_outputs.staged_locale_outputs = dying
    options = {{}}
    if name == "idml":
        from pathlib import Path
        from pavix import parse
        sys.path.insert(0, {tests!r})
        from writer_table import _idml, source_texts
        inputs = Path(target).parent / "inputs"
        inputs.mkdir(exist_ok=True)
        options["source_idml"] = _idml(inputs, source_texts({units}))
        units = parse.idml(str(options["source_idml"])).data
    else:
        units = {{f"u{{n}}": Data(f"Hello {{n}}") for n in range({units})}}
    for unit in units.values():
        unit.targets = {{"de": TargetData("Hallo " + unit.source), "fr": TargetData("Salut")}}
    document = BaseStructure("en", None, units, target_locales=("de", "fr"))
    getattr(write, name)(document, target, **options)
    """
)


@pytest.mark.parametrize(
    "name, files",
    [
        ("po", ["de.po", "fr.po"]),
        ("json_i18n", ["de.json", "fr.json"]),
        ("html", ["index.de.html", "index.fr.html"]),
        ("idml", ["de.idml", "fr.idml"]),
    ],
)
@pytest.mark.parametrize("files_made", ["unnamed", "named"])
def test_a_killed_set_of_locale_outputs_leaves_nothing_the_next_run_keeps(
    tmp_path, name, files, files_made
):
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    target = tmp_path / "out"
    target.mkdir()
    environment = {**os.environ, "TMPDIR": str(temporary)}

    def run(mode):
        script = SET_CHILD.format(tests=TESTS, units=200)
        return subprocess.run(
            [sys.executable, "-c", script, name, str(target), mode, files_made],
            env=environment,
            check=False,
            timeout=120,
        ).returncode

    assert run("die") == -signal.SIGKILL
    assert os.listdir(temporary) == []
    # Nothing is published. Files without a name leave nothing; named ones leave the set's
    # folder, which the next run removes.
    stale = os.listdir(target)
    assert len(stale) == (files_made == "named")
    assert all(entry.startswith(".pavix-outputs-") for entry in stale)
    assert run("live") == 0
    assert sorted(os.listdir(target)) == files
    assert os.listdir(temporary) == []
