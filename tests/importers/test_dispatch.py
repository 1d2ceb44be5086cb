"""import_file, stream_file and import_file_async: format detection, then the format's own."""

import asyncio
import enum
import importlib
import json

import openpyxl
import pytest

from pavix import importers
from pavix._operations import PROJECTION_FIELDS
from pavix.types.content import TagSyntax, UnsupportedTagPolicy


class InputFormat(enum.StrEnum):
    PAVIX = "pavix"
    PAVIX_JSON = "pavix_json"
    TMX = "tmx"
    XLIFF = "xliff"
    CSV = "csv"
    XLSX = "xlsx"
    DOCX = "docx"
    PPTX = "pptx"
    HTML = "html"
    PO = "po"
    JSON_I18N = "json_i18n"
    IDML = "idml"


# The format's own operations, independent of the table in the package.
OWN = {
    member: (f"import_{member}", f"stream_{member}", f"import_{member}_async")
    for member in InputFormat
}
# The module of each operation, loaded before a test stands in for the format detection.
OWNERS = {
    name: importlib.import_module(getattr(importers, name).__module__)
    for names in OWN.values()
    for name in names
}

TAIL = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=False,
    inline_placeholders=True,
    placeholder_syntaxes=("printf",),
)
DEFAULT_TAIL = dict(
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)


@pytest.fixture
def detection(fake_module):
    detected = {}

    def detect_format(filepath):
        if filepath not in detected:
            raise ValueError("Could not detect input format for file: " + filepath)
        return detected[filepath]

    fake_module("pavix.format_detection", detect_format=detect_format, PavixInputFormat=InputFormat)
    return detected


@pytest.fixture
def operations(monkeypatch):
    """Each format's operations, and the unchecked function below one where the detected
    file is read by that (its other arguments the format's defaults), recorded alike: the
    path and the projection options."""
    calls = []
    for names in OWN.values():
        for name in names:

            def record(*args, _name=name, **kwargs):
                calls.append((_name, args, kwargs))
                return _name

            def record_unchecked(*, filepath, projection, _name=name, **_defaults):
                options = {field: getattr(projection, field) for field in PROJECTION_FIELDS}
                calls.append((_name, (filepath,), options))
                return _name

            monkeypatch.setattr(importers, name, record, raising=False)
            owner = OWNERS[name]
            if hasattr(owner, f"_{name}_with"):
                monkeypatch.setattr(owner, f"_{name}_with", record_unchecked)
    return calls


@pytest.mark.parametrize("member", list(InputFormat))
@pytest.mark.parametrize(
    ("entry", "column"),
    [(importers.import_file, 0), (importers.stream_file, 1), (importers.import_file_async, 2)],
    ids=["import", "stream", "async"],
)
def test_each_detected_format_goes_to_its_own_operation(
    detection, operations, member, entry, column
):
    detection["doc"] = member
    expected = OWN[member][column]
    assert entry("doc", **TAIL) == expected
    assert operations == [(expected, ("doc",), TAIL)]
    operations.clear()
    entry("doc")
    assert operations == [(expected, ("doc",), DEFAULT_TAIL)]


@pytest.mark.parametrize(
    "entry", [importers.import_file, importers.stream_file, importers.import_file_async]
)
def test_detection_failures_reach_the_caller_unchanged(detection, operations, entry):
    with pytest.raises(ValueError, match="^Could not detect input format for file: nowhere$"):
        entry("nowhere")
    assert operations == []


@pytest.mark.parametrize(
    "entry", [importers.import_file, importers.stream_file, importers.import_file_async]
)
def test_a_detection_failure_naming_no_file_is_named(fake_module, operations, entry):
    def detect_format(filepath):
        raise ValueError("truncated header")

    fake_module("pavix.format_detection", detect_format=detect_format, PavixInputFormat=InputFormat)
    with pytest.raises(ValueError, match="^doc: truncated header$"):
        entry("doc")
    assert operations == []


@pytest.mark.parametrize(
    "entry", [importers.import_file, importers.stream_file, importers.import_file_async]
)
# An enumeration's value is taken as its member, so a wrong kind of syntax is a number.
@pytest.mark.parametrize(("path", "tail"), [(b"doc", {}), ("doc", dict(tag_syntax=3))])
def test_arguments_of_the_wrong_kind_are_refused_before_detection(
    detection, operations, entry, path, tail
):
    detection["doc"] = InputFormat.PO
    with pytest.raises(TypeError):
        entry(path, **tail)
    assert operations == []


def test_import_file_gives_what_the_format_import_gives_with_the_same_keywords(
    detection, tmp_path, bars
):
    path = tmp_path / "en.json"
    path.write_text(json.dumps({"a": "<b>bold</b> %s", "b": "plain"}))
    detection[str(path)] = InputFormat.JSON_I18N
    via_file = importers.import_file(str(path), include_tags=True, tag_syntax=TagSyntax.HTML)
    direct = importers.import_json_i18n(str(path), include_tags=True, tag_syntax=TagSyntax.HTML)
    assert via_file == direct
    assert [bar.desc for bar in bars] == ["Parsing JSON", "Parsing JSON"]  # the bar is on
    stream = importers.stream_file(str(path))
    assert [unit_id for unit_id, _ in stream.items] == list(direct.data)
    assert len(bars) == 2  # the stream shows none

    async def drain():
        return [pair async for pair in importers.import_file_async(str(path))]

    assert [unit_id for unit_id, _ in asyncio.run(drain())] == list(direct.data)


def _sheet_file(folder, suffix):
    rows = [["en", "de"], ["<b>Open</b> %s", "<b>Öffnen</b> %s"], ["Quit", "Beenden"]]
    path = folder / f"messages{suffix}"
    if suffix == ".csv":
        path.write_text("".join(",".join(row) + "\n" for row in rows), encoding="utf-8")
    else:
        book = openpyxl.Workbook()
        for row in rows:
            book.active.append(row)
        book.save(path)
    return path


@pytest.mark.parametrize(
    ("suffix", "member"), [(".csv", InputFormat.CSV), (".xlsx", InputFormat.XLSX)]
)
def test_a_detected_sheet_reads_as_its_own_import_does(detection, tmp_path, bars, suffix, member):
    path = str(_sheet_file(tmp_path, suffix))
    detection[path] = member
    own = getattr(importers, f"import_{member}")
    direct = own(path, include_tags=True, tag_syntax=TagSyntax.HTML)
    assert importers.import_file(path, include_tags=True, tag_syntax=TagSyntax.HTML) == direct
    assert [bar.desc for bar in bars] == [f"Parsing {member.upper()}"] * 2  # the bar is on
    stream = importers.stream_file(path)
    assert stream.target_locales == direct.target_locales == ("de",)
    assert [unit_id for unit_id, _ in stream.items] == list(direct.data)

    async def drain():
        return [pair async for pair in importers.import_file_async(path)]

    assert [unit_id for unit_id, _ in asyncio.run(drain())] == list(direct.data)
