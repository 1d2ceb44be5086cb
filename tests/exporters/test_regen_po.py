"""PO regeneration: translations put into a copy of the original catalogue, every line that
carries no translation kept byte for byte. polib, msgfmt and difflib are the oracles."""

import difflib
import gettext
import logging
import shutil
import subprocess

import polib
import pytest

import pavix.parse
import pavix.parse.write.regen as regen
from pavix._formats._shared.regeneration import _UnitProvider
from pavix._formats.po import regen as _regen_po
from pavix.data.structure import BaseStructure, StreamingStructure


def _read(path, **options) -> BaseStructure:
    # Placeholders stay plain text, so a target set by hand needs no inline codes.
    return pavix.parse.po(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False, **options
    )


def _marked(text: str) -> str:
    # A translation that keeps the original's newlines and C format directives, so that
    # msgfmt -c still accepts the catalogue, and is plainly new.
    return "«" + text.replace("\n", "¶\n", 1) if "\n" in text else "«" + text


def _filled(document: BaseStructure, every: int = 2) -> dict[str, str]:
    """Gives every other unit a new target; returns the targets by unit id."""
    filled = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        if number % every == 0:
            unit.target = _marked(unit.source)
            filled[unit_id] = unit.target
    return filled


@pytest.mark.parametrize("language", ["pl", "ar", "ja", "fr"])
def test_corpus_catalogue_round_trip(corpus, tmp_path, language):
    original = corpus / "po" / f"glib20.{language}.po"
    output = tmp_path / "out.po"
    document = _read(original)
    filled = _filled(document)

    regen.po(document, original, output)

    again = _read(output)
    assert list(again.data) == list(document.data)
    for unit_id, unit in again.data.items():
        expected = filled.get(unit_id, document.data[unit_id].target)
        assert unit.target == expected, unit_id
    # Only translation lines differ.
    before = original.read_text(encoding="utf-8").splitlines(keepends=True)
    after = output.read_text(encoding="utf-8").splitlines(keepends=True)
    changed = [
        line[1:]
        for line in difflib.unified_diff(before, after, n=0)
        if line[:1] in "+-" and not line.startswith(("+++", "---"))
    ]
    assert changed and all(line.startswith(("msgstr", '"')) for line in changed)
    # The catalogues polib reads agree entry by entry outside the translations.
    old, new = polib.pofile(str(original)), polib.pofile(str(output))
    assert [(e.msgctxt, e.msgid, e.msgid_plural) for e in old] == [
        (e.msgctxt, e.msgid, e.msgid_plural) for e in new
    ]
    assert old.metadata == new.metadata
    if shutil.which("msgfmt"):
        subprocess.run(
            ["msgfmt", "-c", "-o", "/dev/null", str(output)], check=True, capture_output=True
        )


# Small catalogues: original, targets by the source texts, expected output.
HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
# The same, counting Polish's three plural forms.
PLURAL_HEADER = HEADER.replace(
    "\n\n",
    '\n"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && '
    '(n%100<10 || n%100>=20) ? 1 : 2);\\n"\n\n',
    1,
)
CASES = {
    "crlf lines kept, a replaced line ends as the line it replaces": (
        HEADER.replace("\n", "\r\n")
        + 'msgid "a"\r\nmsgstr ""\r\n"old"\r\n\r\nmsgid "b"\r\nmsgstr ""\r\n',
        {"a": "A"},
        HEADER.replace("\n", "\r\n") + 'msgid "a"\r\nmsgstr "A"\r\n\r\nmsgid "b"\r\nmsgstr ""\r\n',
    ),
    "obsolete entry left alone": (
        HEADER + 'msgid "a"\nmsgstr ""\n\n#~ msgid "a"\n#~ msgstr "old"\n',
        {"a": "A"},
        HEADER + 'msgid "a"\nmsgstr "A"\n\n#~ msgid "a"\n#~ msgstr "old"\n',
    ),
    "an obsolete line after a msgstr is an entry of its own; both others keyed": (
        HEADER + 'msgctxt "x"\nmsgid "a"\nmsgstr ""\n#~ msgid "z"\n\nmsgid "a"\nmsgstr ""\n',
        {("x", "a"): "AX", (None, "a"): "A"},
        HEADER + 'msgctxt "x"\nmsgid "a"\nmsgstr "AX"\n#~ msgid "z"\n\nmsgid "a"\nmsgstr "A"\n',
    ),
    "two blank lines, white-space lines and CR LF pairs between entries kept": (
        HEADER + 'msgid "a"\nmsgstr ""\n\n\n \t\n\r\n\r\nmsgid "b"\nmsgstr ""\n\n\n',
        {"b": "B"},
        HEADER + 'msgid "a"\nmsgstr ""\n\n\n \t\n\r\n\r\nmsgid "b"\nmsgstr "B"\n\n\n',
    ),
    "context and repeated identifier": (
        HEADER + 'msgctxt "menu"\nmsgid "Open"\nmsgstr ""\n\nmsgid "Open"\nmsgstr ""\n',
        {("menu", "Open"): "Ouvrir (menu)", (None, "Open"): "Ouvrir"},
        HEADER + 'msgctxt "menu"\nmsgid "Open"\nmsgstr "Ouvrir (menu)"\n\n'
        'msgid "Open"\nmsgstr "Ouvrir"\n',
    ),
    "plural forms, a form without text kept": (
        PLURAL_HEADER + 'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] ""\nmsgstr[1] "x"\n'
        'msgstr[2] ""\n',
        {("%d file", 0): "%d plik", ("%d file", 2): "%d plików"},
        PLURAL_HEADER + 'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] "%d plik"\n'
        'msgstr[1] "x"\nmsgstr[2] "%d plików"\n',
    ),
    "missing msgstr appended after a last line without line feed": (
        HEADER + 'msgid "a"',
        {"a": "A"},
        HEADER + 'msgid "a"\nmsgstr "A"\n',
    ),
    "multi-line fields: escapes written back, broken after a line feed as the field was": (
        HEADER + 'msgid ""\n"two\\n"\n"lines"\nmsgstr ""\n"x"\n"y"\n',
        {"two\nlines": 'tab\t"q"\x1b\nend'},
        HEADER + 'msgid ""\n"two\\n"\n"lines"\nmsgstr ""\n"tab\\t\\"q\\"\\033\\n"\n"end"\n',
    ),
    "the same translation keeps its lines": (
        HEADER + 'msgid "a"\nmsgstr ""\n"A "\n"a"\n\nmsgid "b"\nmsgstr "B"\n',
        {"a": "A a", "b": "B"},
        HEADER + 'msgid "a"\nmsgstr ""\n"A "\n"a"\n\nmsgid "b"\nmsgstr "B"\n',
    ),
    "blank line of spaces and form feed kept": (
        HEADER + 'msgid "a"\nmsgstr ""\n \x0c\nmsgid "b"\nmsgstr ""\n',
        {"b": "B"},
        HEADER + 'msgid "a"\nmsgstr ""\n \x0c\nmsgid "b"\nmsgstr "B"\n',
    ),
    "empty original": ("", {}, ""),
}


LONG = "a translation " * 9 + "that is long\nwith a second line and an\ttab " + "x" * 90


@pytest.mark.skipif(not shutil.which("msgcat"), reason="needs gettext's msgcat")
def test_a_new_translation_is_wrapped_as_gettext_wraps_the_catalogue(tmp_path):
    # A catalogue as gettext writes it: its long msgid spread over several lines.
    written = tmp_path / "gettext.po"
    written.write_text(
        HEADER + f'msgid "{"word " * 30}end"\nmsgstr ""\n\nmsgid "one line"\nmsgstr ""\n\n'
        f'msgid "old"\nmsgstr "{"old " * 30}end"\n',
        encoding="utf-8",
    )
    source = tmp_path / "in.po"
    subprocess.run(["msgcat", "-o", str(source), str(written)], check=True)
    document = _read(source, target_locale="pl")
    for unit in document.data.values():
        unit.target = LONG

    regen.po(document, source, tmp_path / "out.po")

    # gettext lays the catalogue out as the regeneration did.
    again = subprocess.run(
        ["msgcat", str(tmp_path / "out.po")], check=True, capture_output=True
    ).stdout
    assert (tmp_path / "out.po").read_bytes() == again
    assert all(e.msgstr == LONG for e in polib.pofile(str(tmp_path / "out.po")))


def _fill_by_source(document: BaseStructure, targets: dict) -> None:
    for unit in document.data.values():
        context = unit.extensions.get("po_msgctxt")
        msgid = unit.extensions.get("po_msgid")
        form = int(unit.extensions.get("gettext_index", 0))
        for key in (msgid, (context, msgid), (msgid, form)):
            if key in targets and (isinstance(key, str) and context is None or key != msgid):
                unit.target = targets[key]


@pytest.mark.parametrize("original, targets, expected", CASES.values(), ids=CASES.keys())
def test_small_catalogues(tmp_path, original, targets, expected):
    source = tmp_path / "in.po"
    source.write_bytes(original.encode("utf-8"))
    document = _read(source, target_locale="pl")
    _fill_by_source(document, targets)

    regen.po(document, source, tmp_path / "out.po")

    assert (tmp_path / "out.po").read_bytes() == expected.encode("utf-8")


@pytest.mark.parametrize(
    "translation",
    ["\x1b[1mbold\x1b[0m", "bell\x07 vt\x0b nul-free \x01\x1f", "\x7f and \u2028 stay as they are"],
)
def test_control_characters_are_written_as_gettext_reads_them(tmp_path, translation):
    source = tmp_path / "in.po"
    source.write_text(HEADER + 'msgid "a"\nmsgstr ""\n', encoding="utf-8")
    document = _read(source, target_locale="pl")
    for unit in document.data.values():
        unit.target = translation

    regen.po(document, source, tmp_path / "out.po")

    compiled = tmp_path / "out.mo"
    subprocess.run(
        ["msgfmt", "-c", "-o", str(compiled), str(tmp_path / "out.po")],
        check=True,
        capture_output=True,
    )
    with compiled.open("rb") as stream:
        assert gettext.GNUTranslations(stream).gettext("a") == translation
    [unit] = _read(tmp_path / "out.po").data.values()
    assert unit.target == translation


def test_header_and_untranslated_units_stay(tmp_path):
    source = tmp_path / "in.po"
    source.write_text(HEADER + 'msgid "a"\nmsgstr "old"\n', encoding="utf-8")
    empty = BaseStructure("en", "pl", {})
    regen.po(empty, source, tmp_path / "out.po")
    assert (tmp_path / "out.po").read_bytes() == source.read_bytes()


def test_streaming_document_is_read_once_and_closed(corpus, tmp_path):
    original = corpus / "po" / "glib20.pl.po"
    document = _read(original)
    filled = _filled(document, every=3)
    closed = []

    def items():
        try:
            yield from document.data.items()
        finally:
            closed.append(True)

    streaming = StreamingStructure("en", document.target_locale, items())
    regen.po(streaming, original, tmp_path / "stream.po")
    regen.po(document, original, tmp_path / "memory.po")

    assert closed == [True]
    assert (tmp_path / "stream.po").read_bytes() == (tmp_path / "memory.po").read_bytes()
    again = _read(tmp_path / "stream.po")
    assert {key: again.data[key].target for key in filled} == filled


def test_target_locale_argument_selects_the_target(tmp_path):
    source = tmp_path / "in.po"
    source.write_text(HEADER + 'msgid "a"\nmsgstr ""\n', encoding="utf-8")
    document = _read(source, target_locale="pl")
    unit = document.data["a"]
    unit.targets = {"de": pavix.data.structure.TargetData(text="A-de")}
    unit.target = "A-legacy"

    regen.po(document, source, tmp_path / "de.po", target_locale="de")
    regen.po(document, source, tmp_path / "pl.po")

    assert polib.pofile(str(tmp_path / "de.po")).find("a").msgstr == "A-de"
    assert polib.pofile(str(tmp_path / "pl.po")).find("a").msgstr == "A-legacy"


def test_block_size_limit(tmp_path, monkeypatch):
    block = 'msgid "a"\nmsgstr ""\n'
    monkeypatch.setattr(_regen_po, "_MAX_PO_BLOCK_CHARACTERS", len(block))
    source, output = tmp_path / "in.po", tmp_path / "out.po"
    output.write_text("kept", encoding="utf-8")
    source.write_text(block, encoding="utf-8")
    regen.po(BaseStructure("en", "pl", {}), source, output)
    assert output.read_text(encoding="utf-8") == block

    output.write_text("kept", encoding="utf-8")
    source.write_text('msgid "a"\nmsgstr "x"\n', encoding="utf-8")
    with pytest.raises(ValueError, match="^PO entry exceeds its regeneration size limit$"):
        regen.po(BaseStructure("en", "pl", {}), source, output)
    assert output.read_text(encoding="utf-8") == "kept"


def _lines_of(size: int) -> str:
    """A block of ``size`` characters in lines a PO reader takes on import."""
    head = 'msgid "a"\nmsgstr ""\n'
    line = '"' + "b" * 999_997 + '"\n'
    count, rest = divmod(size - len(head), len(line))
    return head + line * count + '"' + "c" * (rest - 3) + '"\n'


def _one_line_of(size: int) -> str:
    """A block of ``size`` characters whose translation is one line, far over the line
    limit of an import, of characters UTF-8 writes in two bytes."""
    head = 'msgid "a"\nmsgstr "'
    return head + "é" * (size - len(head) - 2) + '"\n'


@pytest.mark.parametrize("shape", [_lines_of, _one_line_of])
@pytest.mark.parametrize("over", [0, 1])
def test_a_block_of_exactly_the_size_limit_is_regenerated(tmp_path, over, shape):
    """The real limit, whatever the lines of the block."""
    limit = 67_108_864
    block = shape(limit + over)
    assert len(block) == limit + over
    source, output = tmp_path / "in.po", tmp_path / "out.po"
    source.write_text(block, encoding="utf-8")
    output.write_text("kept", encoding="utf-8")
    if over:
        with pytest.raises(ValueError, match="^PO entry exceeds its regeneration size limit$"):
            regen.po(BaseStructure("en", "pl", {}), source, output)
        assert output.read_text(encoding="utf-8") == "kept"
    else:
        regen.po(BaseStructure("en", "pl", {}), source, output)
        assert output.read_bytes() == source.read_bytes()


def test_applied_and_missed_units_are_logged(tmp_path, caplog):
    source = tmp_path / "in.po"
    plural = 'msgid "f"\nmsgid_plural "fs"\nmsgstr[0] ""\nmsgstr[1] ""\n'
    source.write_text(
        HEADER + f'msgid "a"\nmsgstr ""\n\nmsgid "b"\nmsgstr ""\n\n{plural}', encoding="utf-8"
    )
    document = _read(source, target_locale="pl")
    for unit in document.data.values():
        unit.target = "T"
    del document.data["b"]
    with caplog.at_level(logging.INFO, logger="pavix.exporters.regen"):
        regen.po(document, source, tmp_path / "out.po")
    assert "3 units applied, 1 keys never met" in caplog.text


@pytest.mark.parametrize(
    "original",
    [
        pytest.param(b'msgid "a"\nmsgstr ""\n\nmsgid "b\nmsgstr ""\n', id="broken literal"),
        pytest.param(b'msgid "a"\nmsgstr ""\n\n# \xe9t\xe9\nmsgid "b"\n', id="not UTF-8"),
    ],
)
def test_unreadable_original_fails_and_leaves_no_output(tmp_path, original):
    source = tmp_path / "in.po"
    source.write_bytes(original)
    with pytest.raises(ValueError):
        regen.po(BaseStructure("en", "pl", {}), source, tmp_path / "out.po")
    assert not (tmp_path / "out.po").exists()


@pytest.mark.parametrize("shift", [-1, 0, 1, 2])
def test_crlf_split_across_read_chunks(tmp_path, shift):
    # The CR of an entry's line sits at the end of the first 64 KiB read, near it, or the LF
    # opens the next read; the line must still end at the LF, inside its entry.
    head = HEADER.replace("\n", "\r\n") + "# " + "x" * 65000 + "\r\n\r\n"
    before_cr = len(head.encode("utf-8")) + len('# \r\nmsgid "b"')
    pad = (1 << 16) - 1 - before_cr + shift
    entry = f'# {"y" * pad}\r\nmsgid "b"\r\nmsgstr ""\r\n\r\nmsgid "c"\r\nmsgstr ""\r\n'
    assert (head + entry).encode("utf-8").index(b'"b"\r') + 3 == (1 << 16) - 1 + shift
    original = head + entry
    source = tmp_path / "in.po"
    source.write_bytes(original.encode("utf-8"))
    document = _read(source, target_locale="pl")
    _fill_by_source(document, {"b": "B", "c": "C"})

    regen.po(document, source, tmp_path / "out.po")

    expected = original.replace('msgid "b"\r\nmsgstr ""\r\n', 'msgid "b"\r\nmsgstr "B"\r\n')
    expected = expected.replace('msgid "c"\r\nmsgstr ""\r\n', 'msgid "c"\r\nmsgstr "C"\r\n')
    assert (tmp_path / "out.po").read_bytes() == expected.encode("utf-8")


def test_async_twin_writes_the_same(tmp_path):
    import asyncio

    source = tmp_path / "in.po"
    source.write_text(HEADER + 'msgid "a"\nmsgstr ""\n', encoding="utf-8")
    document = _read(source, target_locale="pl")
    document.data["a"].target = "A"
    asyncio.run(regen.po_async(document, source, tmp_path / "out.po"))
    assert polib.pofile(str(tmp_path / "out.po")).find("a").msgstr == "A"


def _stream(*ids, fail_on=None):
    from pavix.data.structure import Data

    read = []

    def items():
        for unit_id in ids:
            read.append(unit_id)
            if unit_id == fail_on:
                yield unit_id, object()  # not a unit: the projection fails
            else:
                yield unit_id, Data(source=unit_id, target=unit_id.upper())

    return StreamingStructure("en", "pl", items()), read


def test_unit_provider_streams_forward_only():
    document, read = _stream("a", "b", "c")
    with _UnitProvider(document, resolve_placeholders=True) as units:
        assert units.get("b").target == "B"
        assert units.get("b") is units.get("b", "de")
        assert units.get("a") is None  # already passed: the rest is read, the stream closed
        assert read == ["a", "b", "c"]
        assert units.get("c").target == "C"  # the cache keeps the last unit
        assert units.get("b") is None


def test_unit_provider_in_memory_any_order():
    from pavix.data.structure import Data

    document = BaseStructure("en", "pl", {"a": Data(source="a", target="A"), "b": Data("b")})
    units = _UnitProvider(document, resolve_placeholders=True)
    first = units.get("a")
    assert units.get("a") is first
    assert units.get("missing") is None and units.get("a") is first
    assert units.get("b").source == "b" and units.get("a").target == "A"


def test_unit_provider_closes_the_stream_when_a_projection_fails():
    document, read = _stream("a", "b", "c", fail_on="b")
    units = _UnitProvider(document, resolve_placeholders=True)
    with pytest.raises(TypeError):
        units.get("c")
    assert read == ["a", "b"] and units.get("c") is None


# Entries the reader keys in its own way: the rewrite must find each unit where the reader
# does, and every later entry too. Each shape is followed by a plain entry "z".
READER_SHAPES = {
    "tab after msgctxt": 'msgctxt\t"k"\nmsgid "a"\nmsgstr ""\n',
    "two msgid lines, the last counts": 'msgid "x"\nmsgid "a"\nmsgstr ""\n',
    "two literals on the msgid line": 'msgid "a" " b"\nmsgstr ""\n',
    "quotes inside the literal": 'msgid "Say "hi" now"\nmsgstr ""\n',
    "entries without a blank line between": 'msgid "a"\nmsgstr ""\nmsgid "b"\n',
    "plural without msgstr[0]": ('msgid "f"\nmsgid_plural "fs"\nmsgstr[1] ""\n'),
    "non-first empty msgid": 'msgctxt "c"\nmsgid ""\nmsgstr ""\n',
}


@pytest.mark.parametrize("ending", ["\n", "\r\n", "\r"], ids=["LF", "CRLF", "CR"])
@pytest.mark.parametrize("shape", READER_SHAPES.values(), ids=READER_SHAPES.keys())
def test_every_unit_the_reader_keys_is_translated(tmp_path, caplog, shape, ending):
    original = (HEADER + shape + '\nmsgid "z"\nmsgstr ""\n').replace("\n", ending)
    source = tmp_path / "in.po"
    source.write_bytes(original.encode("utf-8"))
    document = _read(source, target_locale="pl")
    assert "z" in document.data and len(document.data) >= 2
    filled = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        unit.target = filled[unit_id] = f"T{number}"
    with caplog.at_level(logging.INFO, logger="pavix.exporters.regen"):
        regen.po(document, source, tmp_path / "out.po")

    again = _read(tmp_path / "out.po")
    assert {unit_id: again.data[unit_id].target for unit_id in filled} == filled
    # A translated plural message gets every form the header it gains counts: Polish's three.
    assert {unit_id: again.data[unit_id].target for unit_id in again.data.keys() - filled} == (
        {"f[2]": None} if "msgid_plural" in shape else {}
    )
    assert f"PO regeneration: {len(filled)} units applied, 0 keys never met" in caplog.text
    # Where the outside tools read the original, they read the output and its translations.
    try:
        polib.pofile(str(source))
    except OSError:
        pass
    else:
        entries = polib.pofile(str(tmp_path / "out.po"))
        assert entries.find("z").msgstr == filled["z"]
        read = [
            text
            for e in entries
            for text in (
                [e.msgstr] if not e.msgid_plural else dict(sorted(e.msgstr_plural.items())).values()
            )
        ]
        assert [text for text in read if text] == list(filled.values())
    if _msgfmt_accepts(source):
        assert _msgfmt_accepts(tmp_path / "out.po")


def _msgfmt_accepts(path) -> bool:
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    return checked.returncode == 0


@pytest.mark.parametrize("shift", [-1, 0, 1])
def test_lone_cr_split_across_read_chunks(tmp_path, shift):
    # A lone CR ends the last byte of a 64 KiB read, or sits beside it: the line still ends
    # there, and the next one is its own line.
    head = HEADER + "# " + "x" * 65000 + "\n\n"
    before_cr = len(head.encode("utf-8")) + len('# \nmsgid "b"')
    pad = (1 << 16) - 1 - before_cr + shift
    original = head + f'# {"y" * pad}\nmsgid "b"\rmsgstr ""\r\rmsgid "c"\rmsgstr ""\r'
    assert original.encode("utf-8").index(b'"b"\r') + 3 == (1 << 16) - 1 + shift
    source = tmp_path / "in.po"
    source.write_bytes(original.encode("utf-8"))
    document = _read(source, target_locale="pl")
    assert list(document.data) == ["b", "c"]
    _fill_by_source(document, {"b": "B", "c": "C"})

    regen.po(document, source, tmp_path / "out.po")

    expected = original.replace('"b"\rmsgstr ""\r', '"b"\rmsgstr "B"\r')
    expected = expected.replace('"c"\rmsgstr ""\r', '"c"\rmsgstr "C"\r')
    assert (tmp_path / "out.po").read_bytes() == expected.encode("utf-8")


def test_cancellation_is_tested_while_entries_are_written(tmp_path):
    import threading

    from pavix.data.structure import Data
    from pavix.io.atomic import AsyncExportCancelled

    count = 2000
    source = tmp_path / "in.po"
    source.write_text(
        HEADER + "".join(f'msgid "m{n}"\nmsgstr ""\n\n' for n in range(count)), encoding="utf-8"
    )
    event, read = threading.Event(), []

    def items():
        for n in range(count):
            if n == 10:
                event.set()  # while the first batch asks for its units
            read.append(n)
            yield f"m{n}", Data(f"m{n}", target="T")

    with pytest.raises(AsyncExportCancelled):
        _regen_po._regen_po(
            StreamingStructure("en", "pl", items()),
            source,
            tmp_path / "out.po",
            target_locale=None,
            resolve_placeholders=True,
            cancellation=event,
        )
    assert not (tmp_path / "out.po").exists()
    assert 10 < len(read) < count  # stopped before the whole stream was read


BYTE_IDENTICAL = {
    "two blank lines": HEADER + 'msgid "a"\nmsgstr "x"\n\n\nmsgid "b"\nmsgstr ""\n',
    "white-space-only lines": HEADER + 'msgid "a"\nmsgstr "x"\n  \n\t\n\x0c\nmsgid "b"\n',
    "CR LF CR LF": (HEADER + 'msgid "a"\nmsgstr "x"\n\n').replace("\n", "\r\n")
    + 'msgid "b"\r\nmsgstr ""\r\n\r\n',
    "lone CR lines": (HEADER + 'msgid "a"\nmsgstr "x"\n\n\nmsgid "b"\n').replace("\n", "\r"),
    "blank lines at both ends, no final line end": "\n\n\r\n" + HEADER + 'msgid "a"\nmsgstr "x"',
    "comment-only and obsolete blocks": HEADER + '# c\n\n#~ msgid "o"\n#~ msgstr "p"\n\n\n',
    "byte-order mark": "\ufeff" + HEADER + 'msgid "a"\nmsgstr ""\n \x0c\nmsgid "b"\nmsgstr ""\n',
}


@pytest.mark.parametrize("original", BYTE_IDENTICAL.values(), ids=BYTE_IDENTICAL.keys())
def test_an_empty_document_gives_the_original_byte_for_byte(tmp_path, original):
    source = tmp_path / "in.po"
    source.write_bytes(original.encode("utf-8"))
    regen.po(BaseStructure("en", "pl", {}), source, tmp_path / "out.po")
    assert (tmp_path / "out.po").read_bytes() == source.read_bytes()


# (original entry, unit id, new translation, refused: a fragment of the message or None)
MSGFMT_CASES = [
    ('msgid "\\nFiles"\nmsgstr ""\n', "\nFiles", "Dateien", "do not both begin with a line feed"),
    ('msgid "Files\\n"\nmsgstr ""\n', "Files\n", "Dateien", "do not both end with a line feed"),
    ('msgid "Files"\nmsgstr ""\n', "Files", "Date\x04ien", "U+0004"),
    ('msgid "\\nFiles"\nmsgstr ""\n', "\nFiles", "\nDateien", None),
    # msgfmt compiles no fuzzy entry, so it does not check one.
    ('#, fuzzy\nmsgid "\\nFiles"\nmsgstr ""\n', "\nFiles", "Dateien", None),
    (
        'msgid "File"\nmsgid_plural "\\nFiles"\nmsgstr[0] ""\nmsgstr[1] ""\n',
        "File",
        "Datei",
        "msgid and msgid_plural do not both begin",
    ),
    # With msgstr[0] empty msgfmt takes a plural entry for untranslated, and checks nothing.
    ('msgid "File"\nmsgid_plural "\\nFiles"\nmsgstr[0] ""\nmsgstr[1] ""\n', "File[1]", "X", None),
    # Once it is set, every form is compared, an empty one too.
    (
        'msgid "\\nFile"\nmsgid_plural "\\nFiles"\nmsgstr[0] ""\nmsgstr[1] ""\n',
        "\nFile",
        "\nDatei",
        "msgid and msgstr[1] do not both begin",
    ),
    (
        'msgid "File"\nmsgid_plural "Files"\nmsgstr[0] "Datei"\nmsgstr[1] ""\n',
        "File[1]",
        "Dateien\n",
        "msgid and msgstr[1] do not both end",
    ),
]


@pytest.mark.parametrize("streamed", [False, True])
@pytest.mark.parametrize(("entry", "unit_id", "translation", "refused"), MSGFMT_CASES)
def test_regeneration_refuses_what_msgfmt_refuses(
    tmp_path, entry, unit_id, translation, refused, streamed
):
    """As the PO writer does, naming the unit; msgfmt -c judges the original with the
    translation put in by polib, and what is written."""
    source, output = tmp_path / "in.po", tmp_path / "out.po"
    source.write_text(HEADER + entry, encoding="utf-8")
    oracle = polib.pofile(str(source))
    found = next(e for e in oracle if e.msgid == unit_id.split("[")[0])
    if found.msgid_plural:
        found.msgstr_plural[int(unit_id[-2]) if unit_id.endswith("]") else 0] = translation
    else:
        found.msgstr = translation
    oracle.save(str(tmp_path / "polib.po"))
    if "\x04" not in translation:  # polib writes U+0004 as it is, which msgfmt reads apart
        assert _msgfmt_accepts(tmp_path / "polib.po") == (refused is None)

    document = _read(source, target_locale="de")
    document.data[unit_id].target = translation
    if streamed:
        document = StreamingStructure("en", "de", iter(document.data.items()))
    output.write_text("kept", encoding="utf-8")
    if refused is None:
        regen.po(document, source, output)
        assert _msgfmt_accepts(output)
        # The translation is written where polib puts it in the original.
        written = polib.pofile(str(output)).find(found.msgid)
        assert (written.msgstr, written.msgstr_plural) == (found.msgstr, found.msgstr_plural)
        return
    with pytest.raises(ValueError, match="cannot be written as PO") as raised:
        regen.po(document, source, output)
    assert refused in str(raised.value)
    assert repr(unit_id).replace("'", '"') in str(raised.value)
    assert output.read_text(encoding="utf-8") == "kept"
