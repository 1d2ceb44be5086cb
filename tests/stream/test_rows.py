"""The four ``to_dict`` forms read rows through the row projection, in one order, with their
errors where each form raises them."""

import asyncio

import pytest

from pavix import parse, stream
from pavix._reading import file_rows
from pavix.parse import async_ as parse_async
from pavix.stream import async_ as stream_async
from pavix.types import DEFAULT_DICT_FIELDS, DictField, StringMode

ROWS = [{"source": "Open", "target": "Öffnen"}, {"source": "Close", "target": "Schließen"}]


PLACEHOLDER_OPTIONS = ("runtime_placeholders", "inline_placeholders", "placeholder_syntaxes")


@pytest.fixture
def projection(fake_module, monkeypatch):
    """A row projection that checks fields and modes as the real one does, and a reading of
    the file that records the arguments its rows are read with."""
    opened = []

    def normalize_fields(fields):
        normalized = tuple(DictField(field) for field in fields)
        for field in normalized:
            if normalized.count(field) > 1:
                raise ValueError(f"duplicate dictionary field: {field}")
        return normalized

    def checked_file_rows(filepath, *args):
        *args, options = args
        placeholders = {name: getattr(options, name) for name in PLACEHOLDER_OPTIONS}
        opened.append((filepath, tuple(args), placeholders))
        if str(filepath).endswith("missing.po"):
            raise FileNotFoundError(filepath)
        yield from ROWS

    fake_module(
        "pavix.data.dict_projection",
        normalize_fields=normalize_fields,
        normalize_string_mode=StringMode,
    )
    monkeypatch.setattr(file_rows, "_checked_file_rows", checked_file_rows)
    return opened


async def _collect(bridge):
    return [row async for row in bridge]


FORMS = {
    "stream": lambda *a, **k: list(stream.to_dict(*a, **k)),
    "parse": parse.to_dict,
    "stream.async_": lambda *a, **k: asyncio.run(_collect(stream_async.to_dict(*a, **k))),
    "parse.async_": lambda *a, **k: asyncio.run(parse_async.to_dict(*a, **k)),
}


@pytest.mark.parametrize("form", FORMS)
def test_every_form_gives_the_rows_in_order(projection, form):
    assert FORMS[form]("a.po", "en", "de", "ui", fields=["source", "target"], strings="raw") == ROWS
    [(path, args, kwargs)] = projection
    assert path == "a.po"
    assert args == ("en", "de", "ui", (DictField.SOURCE, DictField.TARGET), StringMode.RAW)
    assert kwargs == {
        "runtime_placeholders": True,
        "inline_placeholders": True,
        "placeholder_syntaxes": None,
    }


@pytest.mark.parametrize("form", FORMS)
def test_defaults(projection, form):
    FORMS[form]("a.po")
    [(_path, args, _kwargs)] = projection
    assert args == ("", "", "", DEFAULT_DICT_FIELDS, StringMode.SANITIZED)


def test_a_field_named_twice_fails_at_the_call_of_the_blocking_iterator(projection):
    with pytest.raises(ValueError, match="duplicate dictionary field: source"):
        stream.to_dict("a.po", fields=["source", "source"])
    assert projection == []


def test_a_field_named_twice_fails_at_the_first_row_of_the_bridge(projection):
    bridge = stream_async.to_dict("a.po", fields=["source", "source"])
    with pytest.raises(ValueError, match="duplicate dictionary field: source"):
        asyncio.run(_collect(bridge))


def test_the_bridge_reads_the_fields_as_they_were_at_the_call(projection):
    fields = ["source"]
    bridge = stream_async.to_dict("a.po", fields=fields)
    fields.append("target")
    asyncio.run(_collect(bridge))
    [(_path, args, _kwargs)] = projection
    assert args[3] == (DictField.SOURCE,)


def test_a_missing_file_fails_only_when_rows_are_read(projection):
    rows = stream.to_dict("missing.po")
    with pytest.raises(FileNotFoundError):
        next(rows)
    with pytest.raises(FileNotFoundError):
        parse.to_dict("missing.po")


def test_the_awaitable_form_reaches_the_row_stream_only_when_awaited(projection, monkeypatch):
    reached = []
    original = parse_async.row_bridge

    def rows(*args):
        reached.append(args[:4])
        return original(*args)

    monkeypatch.setattr(parse_async, "row_bridge", rows)
    operation = parse_async.to_dict("a.po")
    assert reached == [] and projection == []
    assert asyncio.run(operation) == ROWS
    assert reached == [("a.po", "", "", "")]


def test_the_awaitable_form_refuses_rows_that_are_no_dictionary(projection, monkeypatch):
    monkeypatch.setattr(file_rows, "_checked_file_rows", lambda *args: iter([("source", "Open")]))
    with pytest.raises(TypeError, match="dict object expected; got tuple"):
        asyncio.run(parse_async.to_dict("a.po"))


def test_types_are_refused_at_the_call(projection):
    with pytest.raises(TypeError):
        stream_async.to_dict("a.po", strings=1)
    with pytest.raises(TypeError):
        stream_async.to_dict("a.po", fields=3)


def test_rows_cross_to_the_event_loop_in_batches_of_256(projection, monkeypatch):
    import pavix._reading.async_bridge as bridge_module

    made = []
    original = bridge_module.AsyncExtractionBridge

    def recording_bridge(factory, **sizes):
        made.append(sizes)
        return original(factory, **sizes)

    monkeypatch.setattr(bridge_module, "AsyncExtractionBridge", recording_bridge)
    assert asyncio.run(_collect(stream_async.to_dict("a.po"))) == ROWS
    assert made == [{"batch_size": 256}]
