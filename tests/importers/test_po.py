"""PO catalogues imported eagerly (with and without a bar), streamed and asynchronously."""

import asyncio

import polib
import pytest

from pavix import importers
from pavix.parsers.po.extraction import PoImportMode
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

CATALOGUE = """\
msgid ""
msgstr ""
"Language: de\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"

#: main.c:10
#, c-format
msgid "Hello %s, you have <b>%d</b> files"
msgstr "Hallo %s, du hast <b>%d</b> Dateien"

msgctxt "menu"
msgid "Open"
msgstr "Öffnen"

msgid "One file"
msgid_plural "%d files"
msgstr[0] "Eine Datei"
msgstr[1] "%d Dateien"
"""

TAIL = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)


@pytest.fixture
def catalogue(tmp_path):
    path = tmp_path / "de.po"
    path.write_text(CATALOGUE, encoding="utf-8")
    return str(path)


def drain(bridge):
    async def run():
        return [pair async for pair in bridge]

    return asyncio.run(run())


def snapshot(pairs):
    return [(unit_id, data.source, data.target, data.status) for unit_id, data in pairs]


@pytest.mark.parametrize("tail", [TAIL, {}], ids=["markup", "defaults"])
def test_eager_with_and_without_bar_stream_and_async_give_the_same_units(bridge, catalogue, tail):
    with_bar = importers.import_po(catalogue, "en", **tail)
    without_bar = importers.import_po(catalogue, "en", progress=False, **tail)
    stream = importers.stream_po(catalogue, "en", **tail)
    streamed = list(stream.items)
    asynchronous = drain(importers.import_po_async(catalogue, "en", **tail))
    expected = snapshot(with_bar.data.items())
    assert snapshot(without_bar.data.items()) == expected
    assert snapshot(streamed) == expected
    assert snapshot(asynchronous) == expected
    assert len(expected) >= 4


def test_the_corpus_catalogue_through_all_three_forms(bridge, corpus):
    path = str(corpus / "po" / "glib20.fr.po")
    eager = importers.import_po(path, progress=False)
    assert snapshot(importers.import_po(path).data.items()) == snapshot(eager.data.items())
    assert snapshot(importers.stream_po(path).items) == snapshot(eager.data.items())
    assert snapshot(drain(importers.import_po_async(path))) == snapshot(eager.data.items())


def test_units_are_projected_as_html_in_every_form(bridge, catalogue):
    untouched = importers.import_po(
        catalogue, runtime_placeholders=False, inline_placeholders=False
    )
    plain = next(iter(untouched.data.values()))
    assert plain.source == "Hello %s, you have <b>%d</b> files"
    for document in (
        importers.import_po(catalogue, **TAIL),
        importers.import_po(catalogue, progress=False, **TAIL),
    ):
        first = next(iter(document.data.values()))
        # Text of the catalogue is HTML text: its "<" is escaped, its placeholders are codes.
        assert "&lt;b&gt;" in first.source and first.tags is not None


def test_only_the_eager_import_with_progress_shows_a_bar(bridge, catalogue, bars):
    importers.import_po(catalogue)
    importers.import_po(catalogue, progress=False)
    list(importers.stream_po(catalogue).items)
    drain(importers.import_po_async(catalogue))
    assert [(bar.desc, bar.closed) for bar in bars] == [("Parsing PO", True)]
    assert bars[0].n == len(importers.import_po(catalogue, progress=False).data)


def test_the_document_metadata_comes_from_the_reader(bridge, catalogue):
    for document in (
        importers.import_po(catalogue, "en"),
        importers.import_po(catalogue, "en", progress=False),
        importers.stream_po(catalogue, "en"),
    ):
        assert document.source_locale == "en"
        assert document.target_locale == "de"
        assert document.format_version == "0.1"
        assert isinstance(document.target_locales, tuple)


def many_entries(tmp_path, count, broken_after=None):
    """A catalogue of `count` entries; with `broken_after`, a line no PO reader accepts
    follows that many entries."""
    entries = [f'msgid "m{n}"\nmsgstr "t{n}"\n' for n in range(count)]
    if broken_after is not None:
        entries.insert(broken_after, "this is not PO\n")
    path = tmp_path / "many.po"
    path.write_text(CATALOGUE + "\n" + "\n".join(entries), encoding="utf-8")
    return str(path)


def test_a_5000_unit_catalogue_advances_the_bar_2048_units_at_a_time(tmp_path, bars):
    path = many_entries(tmp_path, 4996)  # and the four units of CATALOGUE
    document = importers.import_po(path, **TAIL)
    assert bars[0].updates == [2048, 2048, 904]  # per batch, not per unit
    forms = sum(len(entry.msgstr_plural) or 1 for entry in polib.pofile(path))
    assert bars[0].n == len(document.data) == forms == 5000
    assert bars[0].closed
    assert document.target_locales == ("de",)


def test_a_failing_catalogue_closes_the_bar(tmp_path, bars):
    path = many_entries(tmp_path, 5000, broken_after=3000)
    with pytest.raises(Exception, match="many.po"):
        importers.import_po(path)
    assert [(bar.desc, bar.closed) for bar in bars] == [("Parsing PO", True)]
    assert bars[0].updates == [2048]  # the batches before the failure, no more


@pytest.mark.parametrize(
    ("mode", "reaches"),
    [
        (PoImportMode.AUTO, "auto"),
        ("msgid_as_source", "gettext"),
        ("msgid_as_id", "target_as_source"),
        (PoImportMode.SOURCE, "source"),
    ],
)
def test_modes_are_normalised_before_the_reader_opens(
    bridge, catalogue, mode, reaches, monkeypatch
):
    # The eager import calls the extension itself; the stream goes through the bridge.
    from pavix import _nativeformat

    opened = []
    for name in ("PoReader", "_materialize_po_projected"):
        original = getattr(_nativeformat, name)

        def recording(path, source, target, mode, *rest, _original=original, **keywords):
            opened.append((source, target, mode))
            return _original(path, source, target, mode, *rest, **keywords)

        monkeypatch.setattr(_nativeformat, name, recording)
    importers.import_po(catalogue, mode=mode)
    importers.import_po(catalogue, "", "de", mode=mode, progress=False)
    list(importers.stream_po(catalogue, "fr", mode=mode).items)
    # An empty source locale reaches the reader as None.
    assert opened == [(None, None, reaches), (None, "de", reaches), ("fr", None, reaches)]
    opened_by_bridge = [call[1:] for call in bridge.calls if call[0].startswith("po_reader")]
    assert opened_by_bridge == [(catalogue, "fr", None, reaches)]
    [attach] = [call[1:] for call in bridge.calls if call[0].startswith("attach_")]
    assert attach == (catalogue, "po", "fr", None, reaches, False)


@pytest.mark.parametrize(
    "function", [importers.import_po, importers.stream_po, importers.import_po_async]
)
def test_a_mode_that_names_nothing_fails_at_the_call(bridge, function, tmp_path):
    with pytest.raises(ValueError):
        function(str(tmp_path / "missing.po"), mode="no-such-mode")


@pytest.mark.parametrize(
    ("arguments", "message"),
    [
        # In the order of the parameters: the path, the progress switch, the projection.
        (
            {"filepath": 5, "progress": 1, "include_tags": "no"},
            "'filepath': str or os\\.PathLike object .* int",
        ),
        ({"filepath": "a.po", "progress": 1, "include_tags": "no"}, "'progress': bool .* int"),
        ({"filepath": "a.po", "include_tags": "no"}, "'include_tags': bool object .* str"),
    ],
)
def test_the_eager_import_refuses_a_bad_argument_before_reading(bridge, arguments, message):
    with pytest.raises(TypeError, match=rf"^importers\.import_po\(\): argument {message}$"):
        importers.import_po(**arguments)


def test_a_missing_file_fails_the_stream_at_the_call_and_the_async_import_on_iteration(
    bridge, tmp_path
):
    missing = str(tmp_path / "missing.po")
    with pytest.raises(OSError):
        importers.stream_po(missing)
    bridge_iterator = importers.import_po_async(missing)
    with pytest.raises(OSError):
        drain(bridge_iterator)


@pytest.mark.parametrize("ending", ["exhausted", "closed", "failed"])
def test_a_stream_closes_its_reader(bridge, catalogue, tmp_path, monkeypatch, ending):
    opened = []
    original = bridge.po_reader_checked_by_caller

    def tracking(*args, **kwargs):
        reader = original(*args, **kwargs)
        opened.append(reader)
        return reader

    monkeypatch.setattr(bridge, "po_reader_checked_by_caller", tracking)
    if ending == "failed":
        broken = tmp_path / "broken.po"
        entries = "".join(f'\nmsgid "u{i}"\nmsgstr "v{i}"\n' for i in range(600))
        broken.write_text(CATALOGUE + entries + '\nmsgid "unterminated\n', encoding="utf-8")
        stream = importers.stream_po(str(broken))
        with pytest.raises(ValueError, match="invalid PO string literal"):
            list(stream.items)
    else:
        stream = importers.stream_po(catalogue)
        if ending == "exhausted":
            list(stream.items)
        else:
            next(iter(stream.items))
            stream.items.close()
    assert opened[0].closed
