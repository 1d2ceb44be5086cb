"""What gettext's ``msgfmt -c`` makes of a catalogue, and whether an error of a PO writer or
regeneration is its refusal of what msgfmt -c refuses, naming a unit of the document."""

from __future__ import annotations

import json
import re
import shutil
import subprocess

import pytest

REFUSAL = re.compile(r'^translation unit (".*") cannot be written as PO: (.*msgfmt.*)$', re.S)


def msgfmt_accepts(path) -> bool:
    if shutil.which("msgfmt") is None:
        pytest.fail("msgfmt is missing: scripts/apt-packages.txt installs gettext")
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    return checked.returncode == 0


def refused_unit(error: BaseException) -> str | None:
    """The unit id a PO writer's refusal of what msgfmt -c refuses names, else None."""
    found = REFUSAL.match(str(error))
    if found is None:
        return None
    try:
        return json.loads(found.group(1))
    except ValueError:
        return found.group(1)[1:-1]


def names_a_unit(error: BaseException, document) -> bool:
    """Whether ``error`` is a refusal of what msgfmt -c refuses that names a unit of
    ``document`` (a BaseStructure)."""
    return refused_unit(error) in document.data
