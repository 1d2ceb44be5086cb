"""Format detection of real and generated files, by path (with the right suffix, a misleading
one and none) and by bytes."""

import io
import json
import zipfile
from pathlib import Path

import openpyxl
import pytest
from pavix._nativeformat import PavixWriter

from pavix import format_detection as fd
from pavix.data.structure import Data
from pavix.format_detection import PavixInputFormat as F
from pavix.format_detection import detect_format, detect_format_from_bytes

DUMP = {"source_locale": "en", "target_locale": "de", "data": {"u1": {"source": "Hi"}}}


def _package(files: dict[str, bytes | str]) -> bytes:
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zf:
        for name, content in files.items():
            zf.writestr(name, content)
    return out.getvalue()


def _types(main: str) -> str:
    return (
        '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
        f'content-types"><Override PartName="/x" ContentType="application/vnd.openxmlformats-'
        f'officedocument.{main}"/></Types>'
    )


DOCX = _package(
    {
        "[Content_Types].xml": _types("wordprocessingml.document.main+xml"),
        "word/document.xml": "<w:document/>",
    }
)
PPTX = _package(
    {
        "[Content_Types].xml": _types("presentationml.presentation.main+xml"),
        "ppt/presentation.xml": "<p/>",
    }
)
IDML = _package(
    {"mimetype": "application/vnd.adobe.indesign-idml-package", "Stories/Story_u1.xml": "<Story/>"}
)


def _xlsx_bytes() -> bytes:
    book = openpyxl.Workbook()
    book.active.append(["source", "target"])
    book.active.append(["Hello", "Hallo"])
    out = io.BytesIO()
    book.save(out)
    return out.getvalue()


def _pavix_bytes(tmp_path: Path) -> bytes:
    path = tmp_path / "made.pavix"
    writer = PavixWriter(
        str(path),
        source_locale="en",
        target_locale=None,
        target_locales=[],
        format_version="0.1",
        export_origin="",
        export_timestamp="",
        source_language=None,
        target_language=None,
        target_languages=[],
        extensions={},
    )
    writer.write("u1", Data(source="Hello"))
    writer.close()
    return path.read_bytes()


@pytest.fixture
def samples(tmp_path, corpus):
    """(format, natural suffix, bytes) of one file of every detectable kind."""
    po = sorted((corpus / "po").glob("*.po"))[0].read_bytes()
    tmx = sorted((corpus / "tmx").glob("*.tmx"))[0].read_bytes()
    xliff = sorted((corpus / "xliff").glob("*.xlf"))[0].read_bytes()
    return [
        (F.PO, ".po", po),
        (F.TMX, ".tmx", tmx),
        (F.XLIFF, ".xlf", xliff),
        (F.PAVIX, ".pavix", _pavix_bytes(tmp_path)),
        (F.PAVIX_JSON, ".json", json.dumps(DUMP, indent=2).encode()),
        (F.JSON_I18N, ".json", b'{"greeting": "Hello", "farewell": "Bye"}'),
        (F.JSON_I18N, ".json", b'{"menu": {"open": "Open", "close": "Close"}}'),
        (F.CSV, ".csv", b"source,target\nHello,Hallo\n"),
        (F.XLSX, ".xlsx", _xlsx_bytes()),
        (F.HTML, ".html", b"<!DOCTYPE html><html><body><p>Hi</p></body></html>"),
        (F.DOCX, ".docx", DOCX),
        (F.PPTX, ".pptx", PPTX),
        (F.IDML, ".idml", IDML),
    ]


def test_every_kind_by_its_own_suffix_and_by_bytes(samples, tmp_path):
    for index, (expected, suffix, content) in enumerate(samples):
        path = tmp_path / f"file{index}{suffix}"
        path.write_bytes(content)
        assert detect_format(path) is expected, suffix
        assert detect_format(str(path)) is expected, suffix
        assert detect_format_from_bytes(content) is expected, suffix


# Content alone decides without a known suffix: the magic line and XML roots. Every other kind
# needs its suffix (or its bytes) and fails as undecidable from a neutral name.
CONTENT_DECIDES = {F.PAVIX, F.TMX, F.XLIFF}


@pytest.mark.parametrize("neutral", ["", ".txt", ".xml", ".dat"])
def test_misleading_or_missing_suffix(samples, tmp_path, neutral):
    for index, (expected, _suffix, content) in enumerate(samples):
        path = tmp_path / f"file{index}{neutral}"
        path.write_bytes(content)
        if expected in CONTENT_DECIDES:
            assert detect_format(path) is expected
        elif expected is F.HTML:
            # Not well-formed XML only when the markup is HTML that XML refuses; this page is
            # XML, so its root decides.
            assert detect_format(path) is F.HTML
        else:
            with pytest.raises(ValueError, match="^Could not detect input format for file: "):
                detect_format(path)


def test_suffix_wins_over_content(samples, tmp_path):
    # A TMX named .po is a PO by its suffix; a DOCX named .pptx passes as PPTX.
    tmx = next(content for fmt, _s, content in samples if fmt is F.TMX)
    (tmp_path / "memory.po").write_bytes(tmx)
    assert detect_format(tmp_path / "memory.po") is F.PO
    (tmp_path / "letter.pptx").write_bytes(DOCX)
    assert detect_format(tmp_path / "letter.pptx") is F.PPTX


@pytest.mark.parametrize(
    ("name", "expected"),
    [
        ("Notes.CSV", F.CSV),
        ("x.csv", F.CSV),
        ("x.json", F.JSON_I18N),
        ("x.docx", F.DOCX),
        ("deck.PPTX", F.PPTX),
        ("a.htm", F.HTML),
        ("t.POT", F.PO),
        ("b.idml", F.IDML),
        ("i.pavix", F.PAVIX),
    ],
)
def test_missing_files_decided_by_suffix(tmp_path, name, expected):
    assert detect_format(tmp_path / name) is expected


@pytest.mark.parametrize("suffix", sorted(fd._MACRO_ENABLED_OFFICE_SUFFIXES))
def test_macro_suffixes_refused_without_reading(tmp_path, suffix):
    path = tmp_path / f"book{suffix.upper()}"
    with pytest.raises(ValueError) as caught:
        detect_format(path)
    assert str(caught.value) == f"Macro-enabled Office files are not supported: {path}"


def test_undecidable_path_reported_in_normal_form(tmp_path):
    (tmp_path / "a" / "b").mkdir(parents=True)
    (tmp_path / "a" / "b" / "c.tmx").write_text('msgid "x"\nmsgstr "y"\n')
    messy = f"{tmp_path}/a/./b//c.tmx"
    with pytest.raises(ValueError) as caught:
        detect_format(messy)
    # What follows the path lists the readers (checked where format detection is refused).
    named, _, _readers = str(caught.value).partition("; ")
    assert named == f"Could not detect input format for file: {tmp_path}/a/b/c.tmx"


@pytest.mark.parametrize(
    ("content", "expected"),
    [
        (b"<TMX version='1.4'><body/></TMX>", F.TMX),
        (b"<x:xliff xmlns:x='urn:oasis:names:tc:xliff:document:2.0'/>", F.XLIFF),
        (b"<?xml version='1.0'?><!-- c --><html/>", F.HTML),
        (b"\n\n# note\n\t# indented\n@pavix 1\n", F.PAVIX),
        (b"@pavix 1\r\n", F.PAVIX),
    ],
)
def test_content_of_a_neutral_name(tmp_path, content, expected):
    path = tmp_path / "file.txt"
    path.write_bytes(content)
    assert detect_format(path) is expected


@pytest.mark.parametrize(
    "content",
    [b"<svg/>", b"  @pavix 1\n", b"\t\t\n@pavix 1\n", b"\xef\xbb\xbf@pavix 1\n", b"", b"plain"],
)
def test_undecidable_contents(tmp_path, content):
    path = tmp_path / "file.txt"
    path.write_bytes(content)
    with pytest.raises(ValueError, match="^Could not detect input format for file: "):
        detect_format(path)


@pytest.mark.parametrize(
    ("name", "suffix_counts"),
    [(".pavix", False), ("a..json", True), ("notes.pavix.", False)],
)
def test_suffix_rules_of_dots(tmp_path, name, suffix_counts):
    path = tmp_path / name
    path.write_bytes(b'{"k": "v"}')
    if suffix_counts:
        assert detect_format(path) is F.JSON_I18N
    else:
        with pytest.raises(ValueError, match="Could not detect"):
            detect_format(path)


def test_magic_line_length_limit(tmp_path):
    limit = fd._PAVIX_MAX_LINE_BYTES
    at_limit = b"@pavix" + b"x" * (limit - 6)
    cases = [(at_limit + b"\n", True), (at_limit + b"x\n", False), (at_limit + b"\r\n", False)]
    for content, magic in cases:
        path = tmp_path / "big.txt"
        path.write_bytes(content)
        assert fd._path_has_pavix_magic(path) is magic


def test_json_file_holding_interchange_text(tmp_path):
    path = tmp_path / "x.json"
    path.write_bytes(b"# header\n@pavix 1\n")
    assert detect_format(path) is F.PAVIX


@pytest.mark.parametrize(
    ("content", "expected"),
    [
        (b"", "Could not detect input format for empty byte input"),
        (b" \n\t\r\x0b\x0c", "Could not detect input format for empty byte input"),
        (b" " * 1000 + b"a,b", "Could not detect input format for empty byte input"),
        (b"just words", "Could not detect input format for byte input"),
        (_package({"a.txt": "x"}), "Could not detect input format for ZIP byte input"),
    ],
)
def test_bytes_failures(content, expected):
    with pytest.raises(ValueError) as caught:
        detect_format_from_bytes(content)
    assert str(caught.value) == expected
    assert type(caught.value) is ValueError


@pytest.mark.parametrize(
    ("content", "expected"),
    [
        (b"\n# c\n\n" + b" " * 2000 + b"\n@pavix 1\n", F.PAVIX),
        (b"  \n" + json.dumps(DUMP).encode(), F.PAVIX_JSON),
        (b"{not json at all", F.JSON_I18N),
        (b'["a", "b"]', F.CSV),
        (b"PK\x03\x04 broken, not an archive", F.CSV),
        (b"<p>Hello</p>", F.HTML),
        (b"<root><div/><tmx/></root>", F.HTML),
        (b"<root><x/><xliff/></root>", F.XLIFF),
        (b"<!DOCTYPE html><p>unclosed<br></p>", F.HTML),
        (b"<note>msgid inside</note>", F.PO),
        (b'msgid "a"\nmsgstr "b"\n', F.PO),
        # A header comment longer than the head: the first line that is no comment decides.
        (b"# " + b"x" * 1200 + b'\nmsgid "a"', F.PO),
        (b"# " + b"x," * 600 + b'\nmsgid "a"', F.PO),
        (b"# " + b"x," * 600 + b"\na,b", F.CSV),
        (b"# " + b"x" * 1200 + b"\nab", None),
    ],
)
def test_bytes_probes_in_order(content, expected):
    if expected is None:
        with pytest.raises(ValueError, match="^Could not detect input format for byte input$"):
            detect_format_from_bytes(content)
    else:
        assert detect_format_from_bytes(content) is expected


@pytest.mark.parametrize("content", [b"a;b;c\n1;2;3\n", b"a\tb\n1\t2\n"], ids=["semicolon", "tab"])
def test_bytes_without_a_comma_are_no_sheet(content):
    # The sheet reader splits on commas only: such input would become one cell per line.
    with pytest.raises(ValueError, match="^Could not detect input format for byte input$"):
        detect_format_from_bytes(content)


def test_byte_order_mark_before_json_is_skipped():
    dump = b"\xef\xbb\xbf" + json.dumps(DUMP).encode()
    assert detect_format_from_bytes(dump) is F.PAVIX_JSON
    assert detect_format_from_bytes(b'\xef\xbb\xbf{"a": "b", "c": "d"}') is F.JSON_I18N


def test_bytes_must_be_bytes():
    for value in (bytearray(b"a,b"), memoryview(b"a,b"), "a,b"):
        with pytest.raises(TypeError):
            detect_format_from_bytes(value)


def test_path_argument_of_the_wrong_type():
    with pytest.raises(TypeError):
        detect_format(42)


def test_enumeration_vocabulary():
    assert [m.value for m in F] == [
        "pavix",
        "tmx",
        "xliff",
        "pavix_json",
        "csv",
        "xlsx",
        "docx",
        "pptx",
        "html",
        "po",
        "json_i18n",
        "idml",
    ]
    assert F.PAVIX_JSON == "pavix_json" and str(F.PAVIX_JSON) == "pavix_json"
    assert F("idml") is F.IDML
    for name in ("_MacroEnabledOfficeError", "_ZipProbeLimitError", "_JsonProbeError"):
        assert getattr(fd, name).__bases__ == (ValueError,)


def test_missing_file_without_a_deciding_suffix(tmp_path):
    path = tmp_path / "x.tmx"
    with pytest.raises(ValueError) as caught:
        detect_format(path)
    named, _, _readers = str(caught.value).partition("; ")
    assert named == f"Could not detect input format for file: {path}"
