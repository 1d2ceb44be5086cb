"""A cancellable write's native side tests the caller's cancellation with the function where
it lives: the write loads none of the public output paths (``pavix.io`` and its modules,
which also load the dump readers). Each road runs in a fresh interpreter."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

_OFFICE_PACKAGES = Path(__file__).resolve().parents[1] / "office"

# The road's code, run after ``import asyncio, sys`` with ``folder`` a scratch folder; then
# the report of the public output paths loaded.
_ROADS = {
    "docx-rewrite": """
from office_packages import docx_package, word_body, word_paragraph
from pavix.exporters import export_docx_async
from pavix.importers import import_docx
source = folder + "/letter.docx"
open(source, "wb").write(docx_package(word_body(word_paragraph("First paragraph"))))
document = import_docx(source)
for unit in document.data.values():
    unit.target = "T:" + unit.source
asyncio.run(export_docx_async(document, folder + "/out.docx", source))
""",
    "csv-export": """
from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_csv_async
document = BaseStructure("en", "de", {"a": Data("Open", "Öffnen")})
asyncio.run(export_csv_async(document, folder + "/out.csv"))
""",
    "json-regeneration": """
from pavix.exporters import regen_json_i18n_async
from pavix.importers import import_json_i18n
original = folder + "/en.json"
open(original, "w").write('{"open": "Open"}')
document = import_json_i18n(original)
asyncio.run(regen_json_i18n_async(document, original, folder + "/de.json"))
""",
}
_REPORT = """
print(json.dumps(sorted(name for name in sys.modules if name.split(".")[:2] == ["pavix", "io"])))
"""


@pytest.mark.parametrize("road", _ROADS.values(), ids=_ROADS.keys())
def test_a_cancellable_write_loads_no_public_output_path(tmp_path, road):
    code = f"import asyncio, json, sys\nfolder = {str(tmp_path)!r}\n{road}{_REPORT}"
    done = subprocess.run(
        [sys.executable, "-c", code],
        capture_output=True,
        text=True,
        check=False,
        cwd=_OFFICE_PACKAGES,
        env={**os.environ, "PAVIX_OFFICE_BACKEND": "python", "PYTHONPATH": str(_OFFICE_PACKAGES)},
    )
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout.splitlines()[-1]) == []
