"""What the first read of a small file of each format loads, in an interpreter of its own:
``import pavix; pavix.parse.<format>(path)`` pays for that format only, and none of the modules
its table names may come back on that road."""

import json
import subprocess
import sys

import pytest
from small_inputs import small_inputs

# What no read of one small file needs: the introspection modules and the thread pool of the
# parallel TMX read, format detection and the registry of every reader, the asynchronous
# bridge and event loop, the logger, the other pipelines and the tables of language names.
NEVER = (
    "dataclasses",
    "inspect",
    "ast",
    "concurrent.futures",
    "asyncio",
    "tempfile",
    "logging",
    "lxml",
    "tqdm",
    "pavix.format_detection",
    "pavix.parsers",
    "pavix._formats.tmx.parallel",
    "pavix._reading.async_bridge",
    "pavix.importers",
    "pavix.logic",
    "pavix.exporters",
    "pavix.data.lang_codes",
)
# What a format's road does without as well: path objects for all but the dump, the typing
# module for all but the HTML page and the dumps (the readers' protocols are loaded apart).
NO_PATHLIB = ("pathlib",)
NO_TYPING = ("typing",)
FORBIDDEN = {
    "po": (*NEVER, *NO_PATHLIB, *NO_TYPING, "pavix.io", "re"),
    "tmx": (*NEVER, *NO_PATHLIB, *NO_TYPING, "pavix._formats.tmx.reader", "pavix.io"),
    "xliff": (*NEVER, *NO_PATHLIB, *NO_TYPING, "pavix._formats.xliff.reader", "pavix.io"),
    "json_i18n": (*NEVER, *NO_PATHLIB, *NO_TYPING),
    "csv": (*NEVER, *NO_PATHLIB, *NO_TYPING, "pavix.io"),
    "xlsx": (*NEVER, *NO_PATHLIB, *NO_TYPING, "pavix.io"),
    "html": (*NEVER, *NO_PATHLIB, "pavix.io"),
    "idml": (*NEVER, *NO_PATHLIB, *NO_TYPING, "pavix.io"),
    "pavix": (*NEVER, *NO_PATHLIB),
    "pavix_json": NEVER,
    # The Office facade runs its worker's machinery; it still reads no other format's way.
    "docx": (
        "lxml",
        "pavix.format_detection",
        "pavix.parsers",
        "pavix._formats.tmx.parallel",
        "pavix.importers",
        "pavix.logic",
        "pavix.exporters",
    ),
}

# Listed before json is imported, which loads the regular expression module.
PROBE = """
import sys
import pavix
pavix.parse.{name}({path!r})
loaded = [name for name in {forbidden!r} if name in sys.modules]
import json
print(json.dumps(loaded))
"""


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    return small_inputs(tmp_path_factory.mktemp("first-read"))


@pytest.mark.parametrize("name", sorted(FORBIDDEN))
def test_a_first_read_loads_none_of_what_its_format_does_without(inputs, name):
    probe = PROBE.format(name=name, path=inputs[name], forbidden=FORBIDDEN[name])
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout.strip().splitlines()[-1]) == []
