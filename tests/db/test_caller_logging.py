"""The caller's logging is the caller's: nothing pavix does (read, write, connect, set up,
load, match, read back, close) gives the "pavix" logger a level, a handler or another
propagation, so its INFO lines reach standard output only where the caller sent them there
(``setup_logger()``, a root handler on it). Each case runs in a fresh interpreter, as a user's
program does."""

import json
import os
import subprocess
import sys
import textwrap

import polib
import pytest

ROAD = """
import json, logging, os
import pavix

log = logging.getLogger("pavix")
{before}


def state():
    return [log.level, [type(h).__name__ for h in log.handlers], log.propagate]


catalogue = pavix.parse.po("messages.po", "en", "de", progress=False)
pavix.parse.write.xliff(catalogue, "messages.xlf")
memory = pavix.database.connect_sync(os.environ["PAVIX_DSN"], min_size=1)
{after}
print("CONNECTED")
states = [state()]
memory.setup_sync()
memory.load_sync(catalogue, progress=False)
states.append(state())
memory.match_sync(source="Open the file", source_locale="en", target_locale="de")
memory.match_sync(source="Open the file", source_locale="", target_locale="de")
memory.to_document_sync(source_locale="en", target_locale="de")
states.append(state())
memory.close_sync()
memory = pavix.database.connect_sync(os.environ["PAVIX_DSN"], min_size=1)
memory.close_sync()
states.append(state())
print("STATES", json.dumps(states))
"""

INFO, WARNING, DEBUG = 20, 30, 10

# (before the first call, after connecting, the logger's state throughout, whether INFO lines
# show on standard output after connecting, whether the warning of a query without a source
# locale shows)
CASES = {
    # The README's way of silencing it, before or after the package has logged anything.
    "silenced first": ("log.setLevel(logging.WARNING)", "", [WARNING, [], True], False, True),
    "silenced after connecting": (
        "",
        "log.setLevel(logging.WARNING)",
        [WARNING, [], True],
        False,
        True,
    ),
    "own handler": (
        "log.addHandler(logging.StreamHandler()); log.setLevel(logging.DEBUG)",
        "",
        [DEBUG, ["StreamHandler"], True],
        False,
        True,
    ),
    "root configured": (
        "logging.basicConfig(level=logging.ERROR)",
        "",
        [0, [], True],
        False,
        False,
    ),
    # A root handler at INFO writes to standard error unless the caller names another stream.
    "root at INFO": ("logging.basicConfig(level=logging.INFO)", "", [0, [], True], False, True),
    "root on stdout": (
        "import sys; logging.basicConfig(stream=sys.stdout, format='%(asctime)s - %(name)s - "
        "%(levelname)s - %(message)s', level=logging.INFO)",
        "",
        [0, [], True],
        True,
        True,
    ),
    "left alone": ("", "", [0, [], True], False, True),
    # The caller's own call routes the lines to standard output.
    "set up by the caller": (
        "from pavix.core.logger import setup_logger; setup_logger()",
        "",
        [INFO, ["StreamHandler"], False],
        True,
        True,
    ),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES)
def test_nothing_pavix_does_changes_the_callers_logger(tmp_path, fresh_dsn, case):
    before, after, expected, info_shown, warning_shown = case
    catalogue = polib.POFile()
    catalogue.append(polib.POEntry(msgid="Open the file", msgstr="Datei öffnen"))
    catalogue.save(str(tmp_path / "messages.po"))
    done = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(ROAD.format(before=before, after=after))],
        cwd=tmp_path,
        env=dict(os.environ, PAVIX_DSN=fresh_dsn),
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    states = json.loads(lines[-1].removeprefix("STATES "))
    assert states == [expected] * len(states)
    after_connecting = lines[lines.index("CONNECTED") :]
    assert any(" - pavix - INFO - " in line for line in after_connecting) == info_shown
    output = lines + done.stderr.splitlines()
    assert any("without a source locale" in line for line in output) == warning_shown
