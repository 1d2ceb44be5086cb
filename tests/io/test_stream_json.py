import asyncio
import datetime
import enum
import json
import subprocess

import pytest
from dump_documents import full_document, to_json_value

from pavix._formats.jsonl import writer as jsonl_writer
from pavix._operations import PROJECTION_FIELDS
from pavix.compat import StrEnum
from pavix.data.structure import Data, Meta, TranslationStatus
from pavix.io.stream_json import DEFAULT_JSON_CONTEXT, PavixJsonContext, write_pavix_json_stream
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

ALL_CONTEXTS = [context.value for context in PavixJsonContext]
FULL_CONTEXTS = [
    "plural",
    "tags",
    "meta",
    "comments",
    "previous_context",
    "next_context",
    "extensions",
]


class FakeFormat(StrEnum):
    TMX = "tmx"
    PO = "po"


class FakeMode(StrEnum):
    FULL = "full"
    TEXT = "text"
    TEXT_WITH_STATUS = "text_status"


class FakeUnits:
    """An asynchronous unit stream like the extraction bridge: pairs, then the end, or a
    failure at a chosen unit; counts its closings."""

    def __init__(self, pairs, fail_at=None, block_at=None):
        self.pairs = list(pairs)
        self.fail_at = fail_at
        self.block_at = block_at
        self.read = 0
        self.closed = 0

    def __aiter__(self):
        return self

    async def __anext__(self):
        if self.read == self.fail_at:
            raise ValueError("broken unit")
        if self.read == self.block_at:
            await asyncio.Event().wait()
        if self.read == len(self.pairs):
            raise StopAsyncIteration
        self.read += 1
        return self.pairs[self.read - 1]

    async def aclose(self):
        self.closed += 1


@pytest.fixture
def pipeline(fake_module):
    """Test doubles of format detection, the TMX reader and the import pipeline."""
    calls = {"units": FakeUnits([]), "format": FakeFormat.PO}

    def detect_format(path):
        calls["detected"] = path
        return calls["format"]

    def options_of(projection):
        return {field: getattr(projection, field) for field in PROJECTION_FIELDS}

    # The writer has checked every argument: it reads by the unchecked forms.
    def import_file_async_with(filepath, projection):
        calls["import"] = (filepath, options_of(projection))
        return calls["units"]

    class TmxExtractor:
        @classmethod
        def _checked_by_caller(
            cls, filepath, source_language, target_language, domain, parse_header, mode
        ):
            languages = {"source_language": source_language, "target_language": target_language}
            calls["tmx"] = (filepath, {**languages, "mode": mode})
            assert domain is None and parse_header is True
            return cls()

        def _extract_async_with(self, projection):
            calls["tmx_options"] = options_of(projection)
            return calls["units"]

    fake_module("pavix.format_detection", detect_format=detect_format, PavixInputFormat=FakeFormat)
    fake_module("pavix.importers._dispatch", _import_file_async_with=import_file_async_with)
    fake_module("pavix._formats.tmx.models", TmxParseMode=FakeMode)
    fake_module("pavix._formats.tmx.reader", TmxExtractor=TmxExtractor)
    return calls


def units(count):
    return [
        (f"u{i}", Data(source=f"s{i}", target=None if i % 2 else f"t{i}")) for i in range(count)
    ]


def run(*args, **kwargs):
    return asyncio.run(write_pavix_json_stream(*args, **kwargs))


def expected_line(unit_id, data, keys):
    record = {"id": unit_id}
    for key in keys:
        record.setdefault(key, to_json_value(getattr(data, key)))
    return json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n"


@pytest.mark.parametrize(
    "context, keys",
    [
        (None, ["source", "target"]),
        (ALL_CONTEXTS, ALL_CONTEXTS),
        (["target", "source"], ["target", "source"]),
        (["source", PavixJsonContext.STATUS, "source"], ["source", "status"]),
        ([], []),
    ],
)
def test_lines_match_the_json_module_and_jq_accepts_them(tmp_path, pipeline, context, keys):
    pairs = list(full_document().data.items())
    pipeline["units"] = FakeUnits(pairs)
    result = run(tmp_path / "in.po", tmp_path / "out.jsonl", context)
    assert result == tmp_path / "out.jsonl"
    text = result.read_text(encoding="utf-8")
    assert text == "".join(expected_line(u, d, keys) for u, d in pairs)
    checked = subprocess.run(
        ["jq", "-c", "."], input=text.encode(), capture_output=True, check=True
    )
    # Lines end in line feeds only: U+2028 inside a text is no line end.
    assert [json.loads(line) for line in checked.stdout.decode().split("\n")[:-1]] == [
        json.loads(line) for line in text.split("\n")[:-1]
    ]
    assert pipeline["units"].closed == 1


def test_default_record_layout_and_escapes(tmp_path, pipeline):
    pipeline["units"] = FakeUnits(
        [
            ("greeting", Data(source="Hello", status=TranslationStatus.TRANSLATED)),
            ("t", Data(source='a\tb\x1b\x7f/\u00e9"\\\u2028', target="x")),
        ]
    )
    path = run(tmp_path / "in.po", tmp_path / "o.jsonl")
    assert path.read_bytes().decode().split("\n")[:-1] == [
        '{"id":"greeting","source":"Hello","target":null}',
        '{"id":"t","source":"a\\tb\\u001b\x7f/\u00e9\\"\\\\\u2028","target":"x"}',
    ]
    pipeline["units"] = FakeUnits(
        [("greeting", Data(source="Hello", status=TranslationStatus.TRANSLATED))]
    )
    path = run(tmp_path / "in.po", tmp_path / "o.jsonl", ["status", "source"])
    assert path.read_text() == '{"id":"greeting","status":"translated","source":"Hello"}\n'


class Colour(enum.Enum):
    RED = "red"


def test_values_made_json_able(tmp_path, pipeline):
    extensions = {
        1: 1e16,
        None: float("nan"),
        "d": datetime.date(2024, 1, 2),
        "l": [1.5, (2,)],
        "e": Colour.RED,
        3: {4: "x"},
    }
    meta = Meta(extensions={1: "a", 2.5: "b", False: "c", None: "d"})
    pipeline["units"] = FakeUnits([("u", Data(source="s", extensions=extensions, meta=meta))])
    path = run(tmp_path / "in.po", tmp_path / "o.jsonl", ["extensions", "meta"])
    assert path.read_text() == (
        '{"id":"u","extensions":{"1":1e+16,"None":NaN,"d":"2024-01-02","l":[1.5,[2]],'
        '"e":"Colour.RED","3":{"4":"x"}},"meta":{"usage_count":null,"last_used":null,'
        '"first_used":null,"created":null,"updated":null,"max_length":null,"min_length":null,'
        '"extensions":{"1":"a","2.5":"b","false":"c","null":"d"}}}\n'
    )


@pytest.mark.parametrize(
    "count, batches", [(0, []), (255, [255]), (256, [256]), (257, [256, 1]), (513, [256, 256, 1])]
)
def test_batches_of_256_lines(tmp_path, pipeline, monkeypatch, count, batches):
    written = []
    original = jsonl_writer._write_batch
    monkeypatch.setattr(
        jsonl_writer,
        "_write_batch",
        lambda stream, lines: (written.append(lines.count("\n")), original(stream, lines)),
    )
    pipeline["units"] = FakeUnits(units(count))
    path = run(tmp_path / "in.po", tmp_path / "out")
    assert path == tmp_path / "out" / "in.jsonl"
    assert written == batches
    assert path.read_bytes().count(b"\n") == count
    assert (path.stat().st_size == 0) == (count == 0)


def leftovers(directory):
    return sorted(p.name for p in directory.iterdir() if p.name != "in.po")


@pytest.mark.parametrize(
    "case, error",
    [
        ("reader fails at unit 300", ValueError),
        ("map key of no JSON kind", TypeError),
        # Refused naming the unit and the output (tests/exporters/test_unencodable_units.py).
        ("lone surrogate", ValueError),
        # A unit read before the reader fails is still encoded first, in its turn.
        ("map key of no JSON kind, then the reader fails", TypeError),
    ],
)
def test_failure_mid_way_leaves_previous_file_and_closes_the_stream(
    tmp_path, pipeline, case, error
):
    output = tmp_path / "out.jsonl"
    output.write_text("previous\n")
    pairs = units(400)
    fail_at = None
    if case == "reader fails at unit 300":
        fail_at = 299
    elif case.startswith("map key of no JSON kind"):
        pairs[350] = ("bad", Data(source="s", meta=Meta(extensions={(1, 2): "x"})))
        fail_at = 360 if case.endswith("then the reader fails") else None
    else:
        pairs[350] = ("bad", Data(source="\ud800"))
    pipeline["units"] = FakeUnits(pairs, fail_at=fail_at)
    with pytest.raises(error):
        run(tmp_path / "in.po", output, ["source", "meta"])
    assert output.read_text() == "previous\n"
    assert leftovers(tmp_path) == ["out.jsonl"]
    assert pipeline["units"].closed == 1


def unpack_error(item):
    """The error the interpreter raises unpacking ``item`` into a unit id and its data."""
    try:
        _unit_id, _data = item
    except (TypeError, ValueError) as error:
        return type(error), str(error)
    raise AssertionError("unpacked")


@pytest.mark.parametrize("item", [5, ("u",), ("u", Data(source="s"), None)])
def test_an_item_that_is_no_pair_fails_as_unpacking_it_would(tmp_path, pipeline, item):
    pairs = units(300)
    pairs[280] = item
    pipeline["units"] = FakeUnits(pairs)
    kind, message = unpack_error(item)
    with pytest.raises(kind) as raised:
        run(tmp_path / "in.po", tmp_path / "out.jsonl")
    assert str(raised.value) == message
    assert leftovers(tmp_path) == []


def test_pairs_of_any_sequence_kind_are_written_as_tuples_are(tmp_path, pipeline):
    pairs = units(3)
    pipeline["units"] = FakeUnits([list(pair) for pair in pairs])
    path = run(tmp_path / "in.po", tmp_path / "out.jsonl")
    assert path.read_text() == "".join(expected_line(u, d, ["source", "target"]) for u, d in pairs)


def test_cancellation_while_waiting_for_a_unit(tmp_path, pipeline):
    output = tmp_path / "out.jsonl"
    output.write_text("previous\n")
    pipeline["units"] = FakeUnits(units(600), block_at=300)

    async def main():
        task = asyncio.ensure_future(write_pavix_json_stream(tmp_path / "in.po", output))
        while pipeline["units"].read < 300:
            await asyncio.sleep(0.001)
        await asyncio.sleep(0.01)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(main())
    assert output.read_text() == "previous\n"
    assert leftovers(tmp_path) == ["out.jsonl"]
    assert pipeline["units"].closed == 1


@pytest.mark.parametrize(
    "context, error",
    [(["SOURCE"], ValueError), ([5], TypeError), ("source", ValueError), (["nope"], ValueError)],
)
def test_bad_selection_fails_before_anything_is_read(tmp_path, pipeline, context, error):
    with pytest.raises(error):
        run(tmp_path / "in.po", tmp_path / "out.jsonl", context)
    assert "detected" not in pipeline and leftovers(tmp_path) == []


@pytest.mark.parametrize(
    "context, mode",
    [
        ([], FakeMode.TEXT),
        (["source", "target"], FakeMode.TEXT),
        (None, FakeMode.TEXT),
        (["status"], FakeMode.TEXT_WITH_STATUS),
        (["source", "status"], FakeMode.TEXT_WITH_STATUS),
        *[(["status", context], FakeMode.FULL) for context in FULL_CONTEXTS],
    ],
)
def test_tmx_input_is_read_in_the_cheapest_mode(tmp_path, pipeline, context, mode):
    pipeline["format"] = FakeFormat.TMX
    run(
        tmp_path / "in.tmx",
        tmp_path / "out.jsonl",
        context,
        source_language="en",
        target_language="de",
        include_tags=True,
        runtime_placeholders=False,
    )
    assert pipeline["tmx"] == (
        str(tmp_path / "in.tmx"),
        {"source_language": "en", "target_language": "de", "mode": mode},
    )
    assert pipeline["tmx_options"] == {
        "include_tags": True,
        "tag_syntax": TagSyntax.NATIVE,
        "unsupported_tags": UnsupportedTagPolicy.ERROR,
        "runtime_placeholders": False,
        "inline_placeholders": True,
        "placeholder_syntaxes": None,
    }
    assert "import" not in pipeline


def test_other_formats_go_through_the_import_pipeline_without_languages(tmp_path, pipeline):
    syntaxes = ("printf",)
    run(
        tmp_path / "in.po",
        tmp_path / "out.jsonl",
        source_language="en",
        target_language="de",
        tag_syntax=TagSyntax.HTML,
        unsupported_tags=UnsupportedTagPolicy.DROP,
        inline_placeholders=False,
        placeholder_syntaxes=syntaxes,
    )
    path, options = pipeline["import"]
    assert path == str(tmp_path / "in.po") and pipeline["detected"] == tmp_path / "in.po"
    assert options == {
        "include_tags": False,
        "tag_syntax": TagSyntax.HTML,
        "unsupported_tags": UnsupportedTagPolicy.DROP,
        "runtime_placeholders": True,
        "inline_placeholders": False,
        "placeholder_syntaxes": syntaxes,
    }
    assert options["placeholder_syntaxes"] is syntaxes and "tmx" not in pipeline


@pytest.mark.parametrize(
    "output, expected",
    [
        ("out", "out/data.jsonl"),
        ("out.txt", "out.txt"),
        ("v1.2", "v1.2"),
        (".hidden", ".hidden/data.jsonl"),
        ("dir.", "dir./data.jsonl"),
    ],
)
def test_output_path_rule(tmp_path, pipeline, output, expected):
    result = run(tmp_path / "data.tmx.po", tmp_path / output)
    assert result == tmp_path / expected.replace("data.jsonl", "data.tmx.jsonl")
    assert result.is_file()


@pytest.mark.parametrize(
    "input_name, stem",
    [("data.tmx", "data"), ("a.tar.gz", "a.tar"), (".hidden", ".hidden")],
)
def test_directory_output_uses_the_input_stem(tmp_path, pipeline, input_name, stem):
    assert run(tmp_path / input_name, tmp_path / "out") == tmp_path / "out" / f"{stem}.jsonl"


@pytest.mark.parametrize(
    "kwargs",
    [
        {"source_language": 5},
        {"target_language": b"de"},
        {"include_tags": 1},
        {"runtime_placeholders": None},
        {"inline_placeholders": "yes"},
        {"tag_syntax": "native"},
        {"unsupported_tags": "error"},
    ],
)
def test_argument_kinds_fail_at_the_call(tmp_path, kwargs):
    with pytest.raises(TypeError):
        write_pavix_json_stream(tmp_path / "in.po", tmp_path / "o.jsonl", **kwargs)


def test_default_context_constant():
    assert DEFAULT_JSON_CONTEXT == (PavixJsonContext.SOURCE, PavixJsonContext.TARGET)
    assert jsonl_writer._WRITE_BATCH_SIZE == 256
