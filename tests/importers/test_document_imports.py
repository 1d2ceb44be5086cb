"""Interchange files and JSON document dumps: projected from the markup they came from."""

import asyncio
import dataclasses
import enum
import json

import pytest
from importer_doubles import write_interchange

from pavix import importers
from pavix._reading.projection import _projection_options
from pavix.data.structure import Data, TargetData, TranslationStatus
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TAIL = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.PLACEHOLDER,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)

UNITS = [
    ("a", Data(source="Hello %s", target="Hallo %s", status=TranslationStatus.TRANSLATED)),
    ("b", Data(source="Plain", targets={"fr": TargetData(text="Simple")})),
    ("c", Data(source="<b>bold</b> %d")),
]


def drain(bridge):
    async def run():
        return [pair async for pair in bridge]

    return asyncio.run(run())


def snapshot(pairs):
    return [
        (unit_id, data.source, data.target, {k: t.text for k, t in data.targets.items()})
        for unit_id, data in pairs
    ]


def to_json_value(value):
    if dataclasses.is_dataclass(value) and not isinstance(value, type):
        return {f.name: to_json_value(getattr(value, f.name)) for f in dataclasses.fields(value)}
    if isinstance(value, enum.Enum):
        return value.value
    if isinstance(value, dict):
        return {key: to_json_value(item) for key, item in value.items()}
    if isinstance(value, list | tuple):
        return [to_json_value(item) for item in value]
    return value


def write_dump(path, units, extensions):
    document = {
        "source_locale": "en",
        "target_locale": "de",
        "target_locales": ["de", "fr"],
        "export_origin": "tool",
        "extensions": extensions,
        "data": {unit_id: to_json_value(data) for unit_id, data in units},
    }
    path.write_text(json.dumps(document), encoding="utf-8")
    return str(path)


@pytest.fixture
def projections(monkeypatch):
    """The native syntax every projection of the document imports was given."""
    from pavix._formats.pavix import importing as _documents

    seen = []
    original = _documents._project_items_with

    def recording(items, options, native_syntax):
        seen.append(native_syntax)
        return original(items, options, native_syntax)

    monkeypatch.setattr(_documents, "_project_items_with", recording)
    return seen


@pytest.mark.parametrize("tail", [TAIL, {}], ids=["markup", "defaults"])
@pytest.mark.parametrize("kind", ["pavix", "pavix_json"])
def test_every_form_gives_the_same_units(tmp_path, kind, tail):
    if kind == "pavix":
        path = write_interchange(tmp_path / "d.pavix", UNITS, target_locales=["de", "fr"])
    else:
        path = write_dump(tmp_path / "d.json", UNITS, {})
    eager = getattr(importers, f"import_{kind}")(path, **tail)
    stream = getattr(importers, f"stream_{kind}")(path, **tail)
    asynchronous = drain(getattr(importers, f"import_{kind}_async")(path, **tail))
    assert snapshot(eager.data.items()) == snapshot(stream.items) == snapshot(asynchronous)
    assert [unit_id for unit_id in eager.data] == ["a", "b", "c"]
    assert eager.target_locales == stream.target_locales == ("de", "fr")


@pytest.mark.parametrize(
    ("extensions", "syntax"),
    [({}, TagSyntax.HTML), ({"input_format": "tmx"}, TagSyntax.TMX_14)],
)
@pytest.mark.parametrize("kind", ["pavix", "pavix_json"])
def test_the_markup_comes_from_the_document(tmp_path, projections, kind, extensions, syntax):
    if kind == "pavix":
        path = write_interchange(tmp_path / "d.pavix", UNITS, extensions=extensions)
    else:
        path = write_dump(tmp_path / "d.json", UNITS, extensions)
    getattr(importers, f"import_{kind}")(path)
    list(getattr(importers, f"stream_{kind}")(path).items)
    drain(getattr(importers, f"import_{kind}_async")(path))
    assert projections and set(projections) == {syntax}


@pytest.mark.parametrize("kind", ["pavix", "pavix_json"])
def test_documents_hold_their_own_copy_of_the_extensions(tmp_path, kind):
    if kind == "pavix":
        path = write_interchange(tmp_path / "d.pavix", UNITS, extensions={"k": "v"})
    else:
        path = write_dump(tmp_path / "d.json", UNITS, {"k": "v"})
    first = getattr(importers, f"import_{kind}")(path)
    first.extensions["k"] = "changed"
    assert getattr(importers, f"import_{kind}")(path).extensions == {"k": "v"}


@pytest.mark.parametrize(
    ("keywords", "shown"),
    [({}, True), ({"progress": True}, True), ({"progress": False}, False)],
    ids=["default", "progress", "no-progress"],
)
@pytest.mark.parametrize(
    ("kind", "desc"), [("pavix", "Parsing Pavix"), ("pavix_json", "Parsing Pavix JSON")]
)
def test_the_eager_import_counts_units_under_its_bar(tmp_path, bars, kind, desc, keywords, shown):
    if kind == "pavix":
        path = write_interchange(tmp_path / "d.pavix", UNITS)
    else:
        path = write_dump(tmp_path / "d.json", UNITS, {})
    document = getattr(importers, f"import_{kind}")(path, **keywords)
    assert len(document.data) == 3
    list(getattr(importers, f"stream_{kind}")(path).items)
    expected = [(desc, 3, True)] if shown else []
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == expected


@pytest.mark.parametrize("kind", ["pavix", "pavix_json"])
def test_a_document_without_units(tmp_path, kind):
    if kind == "pavix":
        path = write_interchange(tmp_path / "d.pavix", [], export_origin="tool")
    else:
        path = write_dump(tmp_path / "d.json", [], {})
    assert getattr(importers, f"import_{kind}")(path).data == {}
    stream = getattr(importers, f"stream_{kind}")(path)
    assert stream.export_origin == "tool"
    assert list(stream.items) == []
    assert drain(getattr(importers, f"import_{kind}_async")(path)) == []


@pytest.mark.parametrize("kind", ["pavix", "pavix_json"])
def test_the_async_import_opens_nothing_until_iterated(tmp_path, kind):
    missing = str(tmp_path / f"missing.{kind}")
    bridge = getattr(importers, f"import_{kind}_async")(missing)
    with pytest.raises(OSError):
        drain(bridge)


def test_the_async_interchange_import_reads_lists_of_256_and_closes_the_reader(tmp_path):
    units = [(f"u{i}", Data(source=f"s{i}")) for i in range(600)]
    path = write_interchange(tmp_path / "d.pavix", units)
    batches = list(
        importers._project_pavix_batches(
            path,
            _projection_options(
                include_tags=False,
                tag_syntax=TagSyntax.NATIVE,
                unsupported_tags=UnsupportedTagPolicy.ERROR,
                runtime_placeholders=False,
                inline_placeholders=False,
                placeholder_syntaxes=None,
            ),
        )
    )
    assert [len(batch) for batch in batches] == [256, 256, 88]
