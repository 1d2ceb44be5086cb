"""A ZIP entry whose local header and data lie inside another entry's data: every package
reader refuses it, naming the entry that holds it. `unzip -t` is the outside judge that the
package has that shape (it refuses overlapped components) and that it has no other fault
(the same package without the nested record passes)."""

from __future__ import annotations

import io
import re
import shutil
import struct
import subprocess
import zipfile
import zlib

import openpyxl
import pytest
from office_packages import docx_package, word_body, word_paragraph

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure
from pavix.office import OfficePackageError, import_docx

OUTER = "docProps/blob.bin"
INNER = "docProps/inner.xml"
INNER_DATA = b"<inner/>"


def _local_header(name: str, data: bytes) -> bytes:
    encoded = name.encode()
    crc = zlib.crc32(data)
    fields = (b"PK\x03\x04", 20, 0, 0, 0, 0x21, crc, len(data), len(data), len(encoded), 0)
    return struct.pack("<4s5H3L2H", *fields) + encoded + data


def _central_record(name: str, data: bytes, offset: int) -> bytes:
    encoded = name.encode()
    crc = zlib.crc32(data)
    fields = (b"PK\x01\x02", 20, 20, 0, 0, 0, 0x21, crc, len(data), len(data), len(encoded))
    return struct.pack("<4s6H3L5H2L", *fields, 0, 0, 0, 0, 0, offset) + encoded


def _with_outer_entry(package: bytes, lead: int, trail: int) -> tuple[bytes, int]:
    """The package written again (stored) with one more entry whose data holds a complete
    local entry after `lead` bytes and before `trail` bytes; the offset of that entry."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as source:
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as target:
            for info in source.infolist():
                target.writestr(info.filename, source.read(info))
            target.writestr(OUTER, b"x" * lead + _local_header(INNER, INNER_DATA) + b"y" * trail)
    data = buffer.getvalue()
    with zipfile.ZipFile(io.BytesIO(data)) as written:
        info = written.getinfo(OUTER)
    return data, info.header_offset + 30 + len(OUTER) + len(info.extra) + lead


def _nested(package: bytes, lead: int, trail: int) -> bytes:
    data, inner_offset = _with_outer_entry(package, lead, trail)
    end = data.rindex(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    record = _central_record(INNER, INNER_DATA, inner_offset)
    tail = bytearray(data[end:])
    struct.pack_into("<HHII", tail, 8, count + 1, count + 1, size + len(record), start)
    return data[:end] + record + bytes(tail)


def _xlsx() -> bytes:
    book = openpyxl.Workbook()
    book.active.append(["en", "pl"])
    book.active.append(["Hello", None])
    buffer = io.BytesIO()
    book.save(buffer)
    return buffer.getvalue()


def _docx() -> bytes:
    return docx_package(word_body(word_paragraph("Hello")))


def _read_xlsx(path):
    pavix.parse.xlsx(str(path), progress=False, source_locale="en", target_locale="pl")


def _regen_xlsx(path):
    regen.xlsx(BaseStructure("en", "pl", {}), path, path.with_name("out.xlsx"))


def _read_docx(path):
    import_docx(path, "en", "de", progress=False)


# The last column: whether the message starts with the package's path (the readers' way).
READERS = {
    "xlsx import": (_xlsx, _read_xlsx, ValueError, "XLSX", True),
    "xlsx regeneration": (_xlsx, _regen_xlsx, ValueError, "XLSX", False),
    "docx import": (_docx, _read_docx, OfficePackageError, "Office", False),
}
# Where the nested entry stands: inside, and ending exactly where the outer entry ends.
PLACES = {"in the middle": (100, 100), "at the end": (100, 0), "at the start": (0, 100)}


def _unzip_test(path) -> subprocess.CompletedProcess:
    return subprocess.run(["unzip", "-t", str(path)], capture_output=True, text=True)


@pytest.mark.skipif(not shutil.which("unzip"), reason="needs Info-ZIP unzip")
@pytest.mark.parametrize("lead, trail", PLACES.values(), ids=PLACES.keys())
@pytest.mark.parametrize("make, read, error, label, named", READERS.values(), ids=READERS.keys())
def test_an_entry_nested_in_another_entrys_data_is_refused(
    tmp_path, make, read, error, label, named, lead, trail
):
    # Without the nested record the package is sound, for unzip and for pavix.
    sound = tmp_path / "sound.zip"
    sound.write_bytes(_with_outer_entry(make(), lead, trail)[0])
    assert _unzip_test(sound).returncode == 0
    read(sound)

    nested = tmp_path / "nested.zip"
    nested.write_bytes(_nested(make(), lead, trail))
    checked = _unzip_test(nested)
    assert checked.returncode != 0 and "overlapped components" in checked.stdout
    prefix = re.escape(f"{nested}: ") if named else ""
    with pytest.raises(
        error, match=f"^{prefix}{label} package has overlapping ZIP entries: {OUTER}$"
    ):
        read(nested)
