"""XLIFF files imported eagerly, streamed and asynchronously; copies per language merged."""

import asyncio
import os

import pytest

from pavix import importers
from pavix.data.structure import TranslationStatus
from pavix.types.content import TagIntegrityError, TagSyntax, UnsupportedTagPolicy

TWO_LANGUAGES = """\
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
  <file original="app.po" source-language="en" target-language="de" datatype="plaintext">
    <body>
      <trans-unit id="1"><source>Hello <g id="b">world</g></source>
        <target state="translated">Hallo <g id="b">Welt</g></target></trans-unit>
      <trans-unit id="2"><source>Bye</source><target>Tschüss</target></trans-unit>
    </body>
  </file>
  <file original="app.po" source-language="en" target-language="fr" datatype="plaintext">
    <body>
      <trans-unit id="1"><source>Hello <g id="b">world</g></source>
        <target state="final">Bonjour <g id="b">monde</g></target></trans-unit>
      <trans-unit id="2"><source>Bye</source><target>Au revoir</target></trans-unit>
    </body>
  </file>
</xliff>
"""

ONE_LANGUAGE = """\
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
  <file original="app.po" source-language="en" target-language="de" datatype="plaintext">
    <body>
      <trans-unit id="1"><source>Hello</source>
        <target state="signed-off">Hallo</target><note>greeting</note></trans-unit>
      <trans-unit id="2"><source>Untranslated</source></trans-unit>
    </body>
  </file>
</xliff>
"""

TAIL = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.PLACEHOLDER,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)


def drain(bridge):
    async def run():
        return [pair async for pair in bridge]

    return asyncio.run(run())


def snapshot(pairs):
    return [
        (unit_id, data.source, data.target, {k: t.text for k, t in data.targets.items()})
        for unit_id, data in pairs
    ]


@pytest.fixture
def files(tmp_path):
    two = tmp_path / "two.xlf"
    two.write_text(TWO_LANGUAGES, encoding="utf-8")
    one = tmp_path / "one.xlf"
    one.write_text(ONE_LANGUAGE, encoding="utf-8")
    return str(two), str(one)


def test_copies_per_language_merge_into_the_first(bridge, files):
    two, _ = files
    document = importers.import_xliff(two, progress=False)
    assert list(document.data) == ["1", "2"]
    targets = document.data["1"].targets
    assert sorted(targets) == ["de", "fr"]
    assert "Welt" in targets["de"].text and "monde" in targets["fr"].text
    assert document.target_locales == ("de", "fr") and document.target_locale is None
    assert document.data["1"].extensions["resource_index"] == "1"  # the last copy merged


def test_the_stream_and_the_async_import_keep_the_copies(bridge, files):
    two, _ = files
    streamed = snapshot(importers.stream_xliff(two).items)
    assert [unit_id for unit_id, *_ in streamed] == ["1", "2", "1:1", "1:2"]
    assert snapshot(drain(importers.import_xliff_async(two))) == streamed


@pytest.mark.parametrize("tail", [TAIL, {}], ids=["markup", "defaults"])
def test_every_form_reads_the_same_units_before_merging(bridge, files, tail):
    _, one = files
    eager = importers.import_xliff(one, **tail)
    streamed = list(importers.stream_xliff(one, **tail).items)
    asynchronous = drain(importers.import_xliff_async(one, **tail))
    assert snapshot(streamed) == snapshot(asynchronous)
    # The eager import moved each unit's one target into the unit itself.
    assert [(i, d.source) for i, d in eager.data.items()] == [(i, d.source) for i, d in streamed]
    assert [d.target for d in eager.data.values()] == [
        d.targets["de"].text if "de" in d.targets else None for _, d in streamed
    ]


def test_a_single_target_file_is_collapsed_in_the_eager_import_only(bridge, files):
    _, one = files
    document = importers.import_xliff(one)
    translated, untranslated = document.data.values()
    assert translated.targets == {} and translated.target == "Hallo"
    assert translated.status is TranslationStatus.APPROVED
    assert untranslated.targets == {} and untranslated.target is None
    stream = importers.stream_xliff(one)
    first = next(iter(stream.items))[1]
    assert first.targets["de"].text == "Hallo"
    stream.items.close()


def test_the_corpus_file_in_every_form(bridge, corpus):
    path = str(corpus / "xliff" / "glib20.pl.xlf")
    eager = importers.import_xliff(path)
    native = importers.import_xliff(path, progress=False)
    streamed = list(importers.stream_xliff(path).items)
    assert len(eager.data) == len(native.data) == len(streamed) > 1000
    assert [d.source for d in eager.data.values()] == [d.source for _, d in streamed]
    assert snapshot(drain(importers.import_xliff_async(path))) == snapshot(streamed)


def test_only_the_eager_import_shows_a_bar(bridge, files, bars):
    two, _ = files
    importers.import_xliff(two)
    list(importers.stream_xliff(two).items)
    drain(importers.import_xliff_async(two))
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [("Parsing XLIFF", 4, True)]


def test_a_file_declined_after_its_first_batches_is_counted_once(tmp_path, bars):
    # A second target language shows only in the last file element: the native build has
    # counted several batches when it declines, and the bar starts again on the reader's
    # road.
    def file_element(language, count):
        units = "".join(
            f'<trans-unit id="{language}{i}"><source>S{i}</source><target>T{i}</target>'
            "</trans-unit>"
            for i in range(count)
        )
        return (
            f'<file original="{language}.po" source-language="en" target-language="{language}"'
            f' datatype="plaintext"><body>{units}</body></file>'
        )

    path = tmp_path / "late.xlf"
    path.write_text(
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
        f"{file_element('de', 5000)}{file_element('fr', 1)}</xliff>",
        encoding="utf-8",
    )
    document = importers.import_xliff(str(path))
    assert document.target_locales == ("de", "fr") and len(document.data) == 5001
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [("Parsing XLIFF", 5001, True)]


def test_collapse_moves_every_field_of_the_target():
    from pavix.data.structure import Comment, Data, Meta, Plural, Tags, TargetData, TargetTags

    target = TargetData(
        text="Hallo",
        status=TranslationStatus.REVIEWED,
        plural=Plural(variant="one"),
        meta=Meta(usage_count=3),
        comments=[Comment(context="note")],
        extensions={"k": "target", "t": "1"},
        tags=TargetTags(tag_map={"c0": "x"}, parts=["p"]),
    )
    with_tags = Data(
        source="Hello",
        targets={"de": target},
        tags=Tags(target_tag_map={"old": 1}),
        extensions={"k": "unit"},
    )
    without_target = Data(source="Other", targets={"fr": TargetData(text="Autre")}, tags=Tags())
    importers._collapse_single_target({"a": with_tags, "b": without_target}, "de")
    assert with_tags.targets == {} and with_tags.target == "Hallo"
    assert with_tags.status is TranslationStatus.REVIEWED
    assert with_tags.plural is target.plural and with_tags.meta is target.meta
    assert [c.context for c in with_tags.comments] == ["note"]
    assert with_tags.comments is not target.comments
    assert with_tags.extensions == {"k": "target", "t": "1"}
    assert with_tags.tags.target_tag_map is target.tags.tag_map
    assert with_tags.tags.target_parts is target.tags.parts
    assert without_target.targets == {} and without_target.target is None
    assert without_target.tags.target_tag_map == {} and without_target.tags.target_parts == []


@pytest.mark.parametrize(
    "function", [importers.import_xliff, importers.stream_xliff, importers.import_xliff_async]
)
def test_every_entry_point_refuses_a_file_that_is_not_xliff(function, tmp_path):
    path = tmp_path / "memory.xlf"
    path.write_text('<tmx version="1.4"/>')
    with pytest.raises(ValueError, match="^Expected XLIFF XML root in .*, found 'tmx'$"):
        function(str(path))


@pytest.mark.parametrize(
    ("include_tags", "tag_syntax", "copy"),
    [
        (True, TagSyntax.NATIVE, True),
        (False, TagSyntax.NATIVE, False),
        (True, TagSyntax.HTML, False),
    ],
)
def test_a_stream_may_be_copied_natively_only_when_untouched(
    bridge, files, include_tags, tag_syntax, copy
):
    two, _ = files
    importers.stream_xliff(two, include_tags=include_tags, tag_syntax=tag_syntax).items.close()
    (attach,) = [call for call in bridge.calls if call[0] == "attach_items_checked_by_caller"]
    assert attach == ("attach_items_checked_by_caller", two, "xliff", None, None, "full", copy)


@pytest.mark.parametrize("ending", ["exhausted", "closed", "failed"])
def test_a_stream_closes_its_reader(bridge, tmp_path, monkeypatch, ending):
    from pavix._formats.xliff import reader as extraction

    built = []

    class Recording(extraction.XliffExtractor):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            built.append(self)

    monkeypatch.setattr(extraction, "XliffExtractor", Recording)
    sources = [f"Unit {i}" for i in range(600)]
    sources[300] = "Hello %s"
    units = "".join(
        f'<trans-unit id="{i}"><source>{source}</source></trans-unit>'
        for i, source in enumerate(sources)
    )
    path = tmp_path / "many.xlf"
    path.write_text(
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
        f'<file original="a" source-language="en" target-language="de"><body>{units}</body></file>'
        "</xliff>"
    )
    if ending == "failed":
        # Unit 300's placeholder cannot be written as HTML under the error policy.
        stream = importers.stream_xliff(str(path), include_tags=True, tag_syntax=TagSyntax.HTML)
        with pytest.raises(TagIntegrityError):
            list(stream.items)
    else:
        stream = importers.stream_xliff(str(path))
        if ending == "exhausted":
            assert len(list(stream.items)) == 600
        else:
            next(iter(stream.items))
            stream.items.close()
    assert built[0]._native_reader.closed


def descriptors_of(path):
    found = 0
    for fd in os.listdir("/proc/self/fd"):
        try:
            found += os.path.realpath(f"/proc/self/fd/{fd}") == str(path)
        except OSError:
            pass
    return found


def run_async_import(path):
    async def run():
        async for _ in importers.import_xliff_async(path):
            pass

    asyncio.run(run())


@pytest.mark.parametrize(
    "read",
    [
        lambda path: importers.import_xliff(path),
        lambda path: importers.import_xliff(path, progress=False),
        lambda path: list(importers.stream_xliff(path).items),
        run_async_import,
    ],
    ids=["import", "import-without-progress", "stream", "async"],
)
@pytest.mark.parametrize("bad_unit", [0, 300])
def test_a_unit_that_fails_to_parse_closes_the_file_at_once(tmp_path, read, bad_unit):
    units = "".join(
        f'<trans-unit id="{i}"><source>'
        + ("broken &undefined;" if i == bad_unit else f'<g id="b">unit {i}</g>')
        + "</source></trans-unit>"
        for i in range(600)
    )
    path = tmp_path / "broken.xlf"
    path.write_text(
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
        f'<file original="a" source-language="en" target-language="de"><body>{units}</body>'
        "</file></xliff>"
    )
    with pytest.raises(ValueError, match="undefined") as raised:
        read(str(path))
    # The error (and through it every frame of the read) is still held here.
    assert raised.value is not None
    assert descriptors_of(path) == 0
