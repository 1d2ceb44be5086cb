"""The document model's doors to the writers and to the rows of a file, seen from a fresh
interpreter that imports one module of the model and nothing else: the doors are already
filled (the package fills them as it loads), so the first export, regeneration or file rows
work, and importing the model loaded no reader or writer. The files are judged by polib."""

import json
import subprocess
import sys

import polib
import pytest

_CATALOGUE = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
_CATALOGUE += 'msgid "Open"\nmsgstr ""\n\nmsgid "Save"\nmsgstr "Enregistrer"\n'

_CHILD = """
import json, sys
{imports}
loaded = sorted(
    name for name in sys.modules if name.startswith(("pavix._formats", "pavix._reading"))
)
folder = sys.argv[1]
answer = {call}
print(json.dumps({{"loaded": loaded, "answer": answer}}))
"""

_DOCUMENT = (
    "BaseStructure('en', 'fr', {'Open': Data('Open', target='Ouvrir'), "
    "'Save': Data('Save', target='Sauver')})"
)
_TRANSLATED = {"Open": "Ouvrir", "Save": "Sauver"}


def _translations(path):
    return {entry.msgid: entry.msgstr for entry in polib.pofile(str(path))}


@pytest.mark.parametrize(
    ("imports", "call", "expected"),
    [
        pytest.param(
            "from pavix.data.structure import BaseStructure, Data",
            _DOCUMENT + ".export.po(folder + '/out.po')",
            lambda folder, answer: _translations(folder / "out.po") == _TRANSLATED,
            id="export",
        ),
        pytest.param(
            "from pavix.data.structure import BaseStructure, Data",
            _DOCUMENT + ".regen.po(folder + '/original.po', folder + '/out.po')",
            lambda folder, answer: _translations(folder / "out.po") == _TRANSLATED,
            id="regen",
        ),
        pytest.param(
            "from pavix.data.dict_projection import iter_file_rows\n"
            "from pavix.data.interchange_types import DictField, StringMode",
            "[[row['source'], row['target']] for row in iter_file_rows(folder + '/original.po',"
            " '', '', '', (DictField.SOURCE, DictField.TARGET), StringMode.SANITIZED)]",
            lambda folder, answer: (
                answer == [[e.msgid, e.msgstr] for e in polib.pofile(str(folder / "original.po"))]
            ),
            id="file-rows",
        ),
    ],
)
def test_the_model_alone_reaches_writers_and_readers_through_filled_doors(
    tmp_path, imports, call, expected
):
    (tmp_path / "original.po").write_text(_CATALOGUE, encoding="utf-8")
    done = subprocess.run(
        [sys.executable, "-c", _CHILD.format(imports=imports, call=call), str(tmp_path)],
        capture_output=True,
        text=True,
        check=False,
    )
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout.strip().splitlines()[-1])
    assert report["loaded"] == []
    assert expected(tmp_path, report["answer"])
