"""The shared strings of a regenerated workbook go through a disk spool: a table of a million
entries is regenerated in bounded memory, and the spool is gone after the run, also after a
failed one."""

import os
import subprocess
import sys
import textwrap
import zipfile

import pytest

import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, Data

SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
WORKBOOK = (
    f'<workbook xmlns="{SHEET_NS}" xmlns:r="http://schemas.openxmlformats.org/officeDocument/'
    '2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>'
)
RELS = (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>'
)


def _workbook(path, count, rows, extra=""):
    """Shared strings 0 to 2 are the header; `rows` data rows take their id from the table's
    last entries, so every lookup goes to the far end of the spool."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("xl/workbook.xml", WORKBOOK)
        archive.writestr("xl/_rels/workbook.xml.rels", RELS)
        cells = "".join(
            f'<row r="{n + 2}"><c r="A{n + 2}" t="s"><v>{count - 1 - n}</v></c></row>'
            for n in range(rows)
        )
        header = '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
        archive.writestr(
            "xl/worksheets/sheet1.xml",
            f'<worksheet xmlns="{SHEET_NS}"><sheetData>{header}{cells}</sheetData></worksheet>',
        )
        with archive.open("xl/sharedStrings.xml", "w") as stream:
            stream.write(f'<sst xmlns="{SHEET_NS}"><si><t>key</t></si><si><t>de</t></si>'.encode())
            batch = []
            for index in range(2, count):
                batch.append(f"<si><t>entry number {index:08d} of the table</t></si>")
                if len(batch) == 10000:
                    stream.write("".join(batch).encode())
                    batch = []
            stream.write(("".join(batch) + extra + "</sst>").encode())


RUN = textwrap.dedent(
    """
    import resource, sys, zipfile
    import pavix.parse.write.regen as regen
    from pavix.data.structure import BaseStructure, Data

    count, rows = int(sys.argv[3]), int(sys.argv[4])
    units = {
        f"entry number {count - 1 - n:08d} of the table": Data("x", target=f"t{n}")
        for n in range(rows)
    }
    regen.xlsx(BaseStructure("en", "de", units), sys.argv[1], sys.argv[2], id_column="key")
    with zipfile.ZipFile(sys.argv[2]) as archive:
        sheet = archive.read("xl/worksheets/sheet1.xml")
    assert all(f"<t>t{n}</t>".encode() in sheet for n in range(rows))
    print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
    """
)


def _peak_kib(tmp_path, count, rows):
    original = tmp_path / f"in{count}.xlsx"
    _workbook(original, count, rows)
    spool_parent = tmp_path / f"tmp{count}"
    spool_parent.mkdir()
    done = subprocess.run(
        [
            sys.executable,
            "-c",
            RUN,
            str(original),
            str(tmp_path / f"out{count}.xlsx"),
            str(count),
            str(rows),
        ],
        capture_output=True,
        text=True,
        env={**os.environ, "TMPDIR": str(spool_parent)},
        check=True,
    )
    assert list(spool_parent.iterdir()) == []
    return int(done.stdout.split()[-1])


def test_million_shared_strings_in_bounded_memory(tmp_path):
    small = _peak_kib(tmp_path, 1000, 50)
    large = _peak_kib(tmp_path, 1_000_000, 50)
    # The table's XML alone is about 50 MB and its texts as Python strings far more; the
    # spool keeps the run within a few megabytes of the small workbook's.
    assert large - small < 24 * 1024, (small, large)


def test_spool_is_removed_after_a_failed_load(tmp_path, monkeypatch):
    original = tmp_path / "in.xlsx"
    _workbook(original, 100, 3, extra="<si><t>" + "x" * 32768 + "</t></si>")
    monkeypatch.setenv("TMPDIR", str(tmp_path / "spool"))
    (tmp_path / "spool").mkdir()
    with pytest.raises(
        ValueError, match="^XLSX shared string exceeds Excel's 32767-character limit$"
    ):
        regen.xlsx(
            BaseStructure("en", "de", {"k": Data("x", target="y")}),
            original,
            tmp_path / "out.xlsx",
            id_column="key",
        )
    assert list((tmp_path / "spool").iterdir()) == []
    assert not (tmp_path / "out.xlsx").exists()
