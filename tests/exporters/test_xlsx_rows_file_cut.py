"""The XLSX writer's rows wait in a file of libxlsxwriter's in the temporary folder, unnamed
there, until the sheet part is packed from it. A file cut short while rows are still written
to it holds a hole of NUL bytes where the rows before the cut were: the packer reads the
part before packing it and refuses it, and the previous output stays. Judged by openpyxl,
which reads back every row of a workbook that was not cut."""

import os

import openpyxl
import pytest

from pavix.data.structure import Data, StreamingStructure
from pavix.parse import write

UNITS = 3000
CUT_AT = 2000  # past several of the writer's checks of the rows file


def _rows_files(folder):
    """The descriptors of this process's files in ``folder`` that have no name there."""
    found = []
    for entry in os.listdir("/proc/self/fd"):
        try:
            target = os.readlink(f"/proc/self/fd/{entry}")
        except OSError:
            continue  # closed meanwhile (the listing's own descriptor among them)
        if target.startswith(str(folder) + os.sep) and target.endswith(" (deleted)"):
            found.append(int(entry))
    return found


# How the rows file is cut when the writer asks for unit CUT_AT: to nothing, to half its
# length; or not at all.
CUTS = {
    "to nothing": lambda size: 0,
    "to half": lambda size: size // 2,
    "not cut": None,
}


@pytest.mark.parametrize("cut", list(CUTS))
def test_a_rows_file_cut_while_rows_are_written_is_not_packed(tmp_path, monkeypatch, cut):
    temporary = tmp_path / "temporary"
    temporary.mkdir()
    monkeypatch.setenv("TMPDIR", str(temporary))
    texts = [f"Text {n} " + "x" * 200 for n in range(UNITS)]
    cuts = []

    def units():
        for n, text in enumerate(texts):
            if n == CUT_AT and CUTS[cut] is not None:
                (rows,) = _rows_files(temporary)
                size = os.fstat(rows).st_size
                assert size > 0  # rows have reached the file
                os.ftruncate(rows, CUTS[cut](size))
                cuts.append(size)
            yield f"u{n}", Data(text, target=text.upper())

    target = tmp_path / "review.xlsx"
    target.write_bytes(b"previous output")
    document = StreamingStructure("en", "de", units())
    if CUTS[cut] is None:
        write.xlsx(document, str(target))
        book = openpyxl.load_workbook(target, read_only=True)
        try:
            header, *rows = book.active.iter_rows(values_only=True)
        finally:
            book.close()  # a read-only book holds its file open until closed
        source, translation = header.index("source"), header.index("target")
        assert [(row[source], row[translation]) for row in rows] == [
            (text, text.upper()) for text in texts
        ]
    else:
        with pytest.raises(OSError) as raised:
            write.xlsx(document, str(target))
        assert len(cuts) == 1
        assert target.read_bytes() == b"previous output"
        message = str(raised.value)
        assert "xl/worksheets/sheet1.xml" in message and "NUL byte" in message, message
        assert raised.value.filename == str(target)
        assert f"the temporary folder {str(temporary)!r}" in message
    assert os.listdir(temporary) == []
    assert sorted(os.listdir(tmp_path)) == ["review.xlsx", "temporary"]
