"""The native objects a JSON i18n call uses while the interpreter lock is free (the import's
target index, with a target file or with locale roots; the regeneration run; the export's key
tree spool) closed by a second thread mid-call: the close is refused with "Already borrowed"
and changes nothing, and the call finishes with what it would have given. Each case runs in a
child process (closing_mid_call.py), so a crash shows in its exit status."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

CHILD = Path(__file__).with_name("closing_mid_call.py")

SOURCE = {"greeting": "Hello", "menu": {"open": "Open", "save": "Save"}}
TARGET = {"greeting": "Hallo", "menu": {"open": "Öffnen", "save": "Speichern"}}


def imported(targets):
    """The units an import of SOURCE gives with TARGET as the `targets` of each unit."""
    flat = {"greeting": "greeting", "menu.open": "open", "menu.save": "save"}

    def text(tree, key):
        return tree["greeting"] if key == "greeting" else tree["menu"][flat[key]]

    return {key: targets(text(SOURCE, key), text(TARGET, key)) for key in flat}


EXPECTED = {
    # A one-locale file with its target file: the target is the unit's own.
    "index_of_target_file": imported(lambda source, target: [source, target, {}]),
    # A multilingual file: the other root's texts are the unit's targets.
    "index_of_locale_roots": imported(lambda source, target: [source, None, {"de": target}]),
    "regeneration": {"greeting": "HELLO", "menu": {"open": "OPEN", "save": "SAVE"}},
    "export_spool": {"section": {f"key{n}": f"Text {n}" for n in range(300)}},
}


def run_child(scenario, folder):
    done = subprocess.run(
        [sys.executable, str(CHILD), scenario, str(folder)],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert done.returncode == 0, (done.returncode, done.stderr[-2000:])
    return json.loads(done.stdout.strip().splitlines()[-1])


@pytest.mark.parametrize("scenario", list(EXPECTED))
def test_a_close_mid_call_is_refused_and_the_call_finishes(tmp_path, scenario):
    report = run_child(scenario, tmp_path)
    assert report["outcomes"], "the closer never found the object mid-call"
    assert set(report["outcomes"]) == {"Already borrowed"}
    if scenario == "regeneration" and isinstance(report["result"], str):
        # The pipe the original is read through changes with every write: the run may
        # refuse its output for that, by name, after the close was refused.
        assert report["result"].startswith("RuntimeError") and "changed" in report["result"]
        return
    assert report["result"] == EXPECTED[scenario]
