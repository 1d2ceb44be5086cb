"""Checks every regeneration makes of its arguments and its original: a missing original is
named, a document of the wrong type is refused, and an original saved while it is read
fails the run and leaves no output."""

import json
import os
import tempfile

import openpyxl
import pytest

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import StreamingStructure

XLIFF = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file original="f" source-language="en" target-language="pl" datatype="plaintext">'
    '<body><trans-unit id="a"><source>Hello</source></trans-unit></body></file></xliff>\n'
)
TMX = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en" '
    'datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t" '
    'creationtoolversion="1" o-tmf="t"/><body><tu tuid="a"><tuv xml:lang="en"><seg>Hello</seg>'
    '</tuv><tuv xml:lang="pl"><seg></seg></tuv></tu></body></tmx>\n'
)


def _xlsx(path):
    book = openpyxl.Workbook()
    book.active.append(["en", "pl"])
    book.active.append(["Hello", None])
    book.save(path)


ORIGINALS = {
    "po": ("in.po", 'msgid ""\nmsgstr ""\n\nmsgid "Hello"\nmsgstr ""\n', pavix.parse.po),
    "xliff": ("in.xlf", XLIFF, pavix.parse.xliff),
    "tmx": ("in.tmx", TMX, pavix.parse.tmx),
    "csv": ("in.csv", "en,pl\nHello,\n", pavix.parse.csv),
    "xlsx": ("in.xlsx", _xlsx, pavix.parse.xlsx),
    "json_i18n": ("in.json", json.dumps({"greet": "Hello"}), pavix.parse.json_i18n),
}
KINDS = list(ORIGINALS)
LABELS = {
    "po": "PO",
    "xliff": "XLIFF",
    "tmx": "TMX",
    "csv": "CSV",
    "xlsx": "XLSX",
    "json_i18n": "JSON",
}


def _original(tmp_path, kind):
    name, content, read = ORIGINALS[kind]
    path = tmp_path / name
    if callable(content):
        content(path)
    else:
        path.write_text(content, encoding="utf-8")
    locales = {} if kind in ("xliff", "tmx") else {"source_locale": "en", "target_locale": "pl"}
    document = read(str(path), progress=False, **locales)
    assert document.data, kind
    return path, document


@pytest.mark.parametrize("kind", KINDS)
def test_missing_original_is_named(tmp_path, kind):
    _path, document = _original(tmp_path, kind)
    missing = tmp_path / "gone" / ORIGINALS[kind][0]
    with pytest.raises(FileNotFoundError) as raised:
        getattr(regen, kind)(document, missing, tmp_path / "out")
    assert raised.value.filename == str(missing)
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("kind", KINDS)
def test_a_document_of_another_type_is_refused(tmp_path, kind):
    path, _document = _original(tmp_path, kind)
    with pytest.raises(TypeError):
        getattr(regen, kind)({"a": "b"}, path, tmp_path / "out")
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("change", ["grown", "cut short", "same size, same bytes", "replaced"])
@pytest.mark.parametrize("kind", KINDS)
def test_original_saved_during_the_run_fails_it(tmp_path, monkeypatch, kind, change):
    path, document = _original(tmp_path, kind)
    # The run's spools go here, so that what it leaves shows.
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setenv("TMPDIR", str(scratch))
    monkeypatch.setattr(tempfile, "tempdir", str(scratch))
    before = path.read_bytes()
    # Saved long ago: a save during the run gives it another modification time, whatever
    # the clock's granularity.
    os.utime(path, ns=(10**18, 10**18))

    def items():
        # An editor saves the original while its units are asked for.
        if change == "grown":
            path.write_bytes(before + b"\n")
        elif change == "cut short":
            path.write_bytes(before[: len(before) // 2])
        elif change == "replaced":
            # A sync tool's save: a new file renamed over the original.
            (tmp_path / "saved").write_bytes(before)
            os.replace(tmp_path / "saved", path)
        else:
            path.write_bytes(before)
        yield from document.data.items()

    streaming = StreamingStructure("en", "pl", items())
    # Whatever the changed bytes make the run meet (a cut parse, a unit with no place), the
    # run says that its source changed, and names it.
    with pytest.raises(RuntimeError) as raised:
        getattr(regen, kind)(streaming, path, tmp_path / "out")
    assert str(raised.value) == (
        f"{LABELS[kind]} regeneration of {str(path)!r}: the source changed while it was being"
        " regenerated"
    )
    assert sorted(entry.name for entry in tmp_path.iterdir()) == [path.name, "scratch"]
    assert list(scratch.iterdir()) == []


def test_a_refusal_the_change_caused_names_the_change(tmp_path):
    # The original is cut short at the run's first cancellation test, before its rows are
    # read: the translations of the rows it lost find no place, and the run says why.
    path = tmp_path / "in.csv"
    before = "en,pl\n" + "".join(f"Hello {n},\n" for n in range(50))
    path.write_text(before, encoding="utf-8")
    os.utime(path, ns=(10**18, 10**18))
    document = pavix.parse.csv(str(path), progress=False, source_locale="en", target_locale="pl")
    for unit in document.data.values():
        unit.target = "Cześć"

    class SavedOnce:
        def is_set(self):
            if path.stat().st_size == len(before):
                path.write_text(before[:20], encoding="utf-8")
            return False

    from pavix._formats.csv.regen import _regen_csv
    from pavix.tabular import build_import_options

    with pytest.raises(RuntimeError) as raised:
        _regen_csv(
            document,
            str(path),
            tmp_path / "out.csv",
            target_locale=None,
            source_locale="",
            options=build_import_options(),
            resolve_placeholders=True,
            cancellation=SavedOnce(),
        )
    assert str(raised.value) == (
        f"CSV regeneration of {str(path)!r}: the source changed while it was being regenerated"
    )
    assert "has no place for the translation" in str(raised.value.__cause__)
    assert sorted(entry.name for entry in tmp_path.iterdir()) == [path.name]


@pytest.mark.parametrize("kind", KINDS)
def test_an_unchanged_original_passes_the_check(tmp_path, kind):
    path, document = _original(tmp_path, kind)
    streaming = StreamingStructure("en", "pl", iter(list(document.data.items())))
    getattr(regen, kind)(streaming, path, tmp_path / "out")
    assert (tmp_path / "out").exists()
