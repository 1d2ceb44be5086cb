"""What a user is told when a file given as a PO catalogue is not UTF-8: the charset the
catalogue declares (the gettext tools accept it, pavix does not) with the command that
converts it, or that the file is a ZIP package; nothing is guessed when nothing is known."""

from __future__ import annotations

import io
import subprocess
import zipfile

import pytest

import pavix
from pavix.parsers.po.stream import iter_po_entries

CONVERT = "; convert it with msgconv --to-code=UTF-8)"


def catalogue(charset: str, text: str = "Grüße") -> str:
    return (
        'msgid ""\nmsgstr ""\n'
        f'"Content-Type: text/plain; charset={charset}\\n"\n\n'
        f'msgid "Greetings"\nmsgstr "{text}"\n'
    )


def office_package() -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        # A fixed time: the header's time bytes are read before the names, and today's time
        # may spell valid UTF-8, which would move the first fault the reader reports.
        for name, text in (
            ("[Content_Types].xml", "<Types/>"),
            ("word/document.xml", "<w:document/>"),
        ):
            archive.writestr(zipfile.ZipInfo(name, date_time=(2024, 5, 17, 12, 30, 0)), text)
    return buffer.getvalue()


CASES = {
    "latin-9": (
        catalogue("ISO-8859-15").encode("iso-8859-15"),
        " (the catalogue declares charset ISO-8859-15" + CONVERT,
    ),
    "euc-jp": (
        catalogue("EUC-JP", "日本語").encode("euc-jp"),
        " (the catalogue declares charset EUC-JP" + CONVERT,
    ),
    "zip": (
        office_package(),
        " (the file is a ZIP package, such as an Office document or a workbook, not a PO"
        " catalogue)",
    ),
    "utf-8 declared": (catalogue("UTF-8").encode("iso-8859-1"), ""),
    "template": (catalogue("CHARSET").encode("iso-8859-1"), ""),
    "undeclared": (b'msgid "a"\nmsgstr "\xe9"\n', ""),
}
ROADS = {
    "parse": lambda path: pavix.parse.po(path, progress=False),
    "stream": lambda path: list(pavix.stream.po(path).items),
    "entries": lambda path: list(iter_po_entries(path)),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("case", CASES)
def test_a_catalogue_that_is_not_utf8_is_refused_with_what_is_known(tmp_path, case, road):
    data, hint = CASES[case]
    path = tmp_path / "messages.po"
    path.write_bytes(data)
    if case in ("latin-9", "euc-jp"):
        # The gettext tools take the catalogue as it declares itself.
        subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], check=True)
    with pytest.raises(ValueError) as refused:
        ROADS[road](str(path))
    message = str(refused.value)
    assert message.startswith(f"{path}:")
    assert "PO input is not valid UTF-8: " in message
    if hint:
        assert message.endswith(hint)
    else:
        assert message.endswith(tuple("0123456789"))  # the fault's byte index ends it


def test_an_unknown_mode_names_the_argument_and_the_modes(tmp_path):
    path = tmp_path / "messages.po"
    path.write_text(catalogue("UTF-8"), encoding="utf-8")
    with pytest.raises(ValueError) as refused:
        pavix.parse.po(str(path), mode="bogus", progress=False)
    known = ", ".join(mode.value for mode in pavix.parse.PoImportMode)
    assert str(refused.value) == (
        f"argument 'mode': 'bogus' is not a valid PoImportMode (one of: {known})"
    )


@pytest.mark.parametrize("read", [pavix.parse.docx, pavix.parse.pptx, pavix.parse.xlsx])
def test_a_file_that_is_no_zip_package_is_named(tmp_path, read):
    path = tmp_path / "messages.po"
    path.write_text(catalogue("UTF-8"), encoding="utf-8")
    with pytest.raises(ValueError, match=f"^{path}: File is not a zip file"):
        read(str(path))
