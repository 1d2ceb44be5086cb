"""Streamed documents whose source file is converted directly when nobody took a unit."""

import os
import xml.etree.ElementTree as ElementTree

import pytest
from interchange_samples import po_text, tmx_text, write, xliff_text

from pavix._reading import native_gateway as interchange
from pavix.data.structure import Data, StreamingStructure
from pavix.office.native import NativeOfficeItems
from pavix.parsers.interchange import (
    NativeDocumentSnapshot,
    NativeInterchangeItems,
    attach_native_items,
    try_native_interchange_export,
)

OLD_CONTENT = b"previous\n"


class Source:
    """The stream of a document: pairs, a close count, and the source reader's close."""

    def __init__(self, pairs, fail_at=None):
        self.pairs = list(pairs)
        self.fail_at = fail_at
        self.taken = 0
        self.closed = 0
        self.source_closed = 0

    def __iter__(self):
        return self

    def __next__(self):
        if self.fail_at is not None and self.taken == self.fail_at:
            raise LookupError("broken unit")
        if self.taken >= len(self.pairs):
            raise StopIteration
        self.taken += 1
        return self.pairs[self.taken - 1]

    def close(self):
        self.closed += 1

    def close_source(self):
        self.source_closed += 1


def pairs(count):
    return [(f"u{n}", Data(f"Source {n}", target=f"Ziel {n}")) for n in range(count)]


def streaming_document(items=(), **values):
    fields = dict(
        source_locale="en",
        target_locale="de",
        items=items,
        target_locales=("de",),
        format_version="0.1",
        export_origin="",
        export_timestamp="",
        source_language=None,
        target_language=None,
        target_languages=(),
        extensions={"input_format": "po", "list": [1]},
    )
    fields.update(values)
    return StreamingStructure(**fields)


def attached(path, input_format, count=3, mode="auto", copy=False, language=None, **values):
    source = Source(pairs(count))
    document = streaming_document(source, **values)
    attach_native_items(
        document,
        source_path=path,
        input_format=input_format,
        source_language=None,
        target_language=language,
        mode=mode,
        copy_if_same=copy,
        close_source=source.close_source,
    )
    return document, source


@pytest.fixture
def target(tmp_path):
    path = tmp_path / "out" / "target.file"
    path.parent.mkdir()
    path.write_bytes(OLD_CONTENT)
    return path


def leftovers(folder):
    return [name for name in os.listdir(folder) if name.startswith(".")]


def test_attaching_wraps_the_items_and_snapshots_the_metadata():
    document, source = attached("s.po", "po")
    items = document.items
    assert isinstance(items, NativeInterchangeItems)
    assert items._snapshot == NativeDocumentSnapshot.from_document(document)
    assert items._snapshot.extensions == (("input_format", "po"), ("list", [1]))
    assert (items._source_path, items._input_format, items._mode) == ("s.po", "po", "auto")
    assert list(items) == pairs(3)
    assert source.closed == 1 and source.source_closed == 1 and items._closed


def test_a_successful_export_converts_the_source_and_closes_everything(tmp_path, target):
    path = write(tmp_path / "s.po", po_text(3))
    document, source = attached(path, "po")
    assert try_native_interchange_export(document, target, "tmx") == 3
    units = ElementTree.parse(target).getroot().iter("tu")
    assert [tu.find("tuv/seg").text for tu in units] == [f"Source {n}" for n in range(3)]
    items = document.items
    assert items._closed and not items._exporting
    assert (source.closed, source.source_closed, source.taken) == (1, 1, 0)
    with pytest.raises(RuntimeError, match="a stream can be read once"):
        list(items)
    assert items.export(document, target, "tmx") is None


def test_po_into_po_declines_refreshes_the_metadata_and_keeps_every_unit(tmp_path, target):
    path = write(tmp_path / "s.po", po_text(3, language="fr"))
    document, source = attached(path, "po", mode="gettext")
    shared = document.extensions
    assert try_native_interchange_export(document, target, "po") is None
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []
    reader = interchange.open_native_po_reader(path, None, None, "gettext")
    while reader.read_batch(256):
        pass
    assert document.target_locale == reader.target_locale == "fr"
    assert document.extensions == reader.extensions and document.extensions is shared
    reader.close()
    assert document.format_version == "0.1"
    items = document.items
    assert not items._started and not items._closed and not items._exporting
    assert list(items) == pairs(3)


def test_a_declined_xliff_export_records_the_xliff_version(tmp_path, target):
    path = write(
        tmp_path / "s.xlf", xliff_text(3, version="1.2").replace(' target-language="de"', "")
    )
    document, _ = attached(path, "xliff", mode="full", extensions={})
    assert try_native_interchange_export(document, target, "tmx") is None
    assert document.extensions["xliff_version"] == "1.2"
    assert document.target_locale is None and document.source_locale == "en"


@pytest.mark.parametrize(
    "change",
    [
        lambda document: setattr(document, "target_language", "de-AT"),
        lambda document: document.extensions.update(extra=1),
        lambda document: document.extensions.pop("input_format"),
        lambda document: document.extensions.update(list=[2]),
        lambda document: next(document.items),
        lambda document: document.items.close(),
    ],
)
def test_no_export_once_the_document_or_its_items_changed(tmp_path, target, change):
    path = write(tmp_path / "s.po", po_text(3))
    document, _ = attached(path, "po")
    change(document)
    kept = dict(document.extensions)
    assert try_native_interchange_export(document, target, "tmx") is None
    assert target.read_bytes() == OLD_CONTENT
    assert document.extensions == kept  # no refresh either


@pytest.mark.parametrize(
    ("change", "matches"),
    [
        (lambda extensions: extensions["list"].append(2), True),
        (lambda extensions: extensions.update(list=[1]), True),
        (lambda extensions: extensions.update(list=(1,)), False),
    ],
)
def test_matches_sees_replaced_values_not_changes_inside_them(change, matches):
    document = streaming_document()
    snapshot = NativeDocumentSnapshot.from_document(document)
    change(document.extensions)
    assert snapshot.matches(document) is matches


def test_the_snapshot_sorts_extensions_and_keeps_their_objects():
    value = ["kept"]
    document = streaming_document(extensions={"b": value, "a": 1})
    snapshot = NativeDocumentSnapshot.from_document(document)
    assert snapshot.extensions == (("a", 1), ("b", value)) and snapshot.extensions[1][1] is value
    with pytest.raises(AttributeError):
        snapshot.source_locale = "fr"


@pytest.mark.parametrize(
    ("input_format", "output_format", "allowed", "copy"),
    [("tmx", "tmx", True, True), ("tmx", "xliff", True, False), ("tmx", "tmx", False, False)],
)
def test_copying_is_allowed_only_into_the_input_format(
    monkeypatch, input_format, output_format, allowed, copy
):
    calls = []
    monkeypatch.setattr(
        interchange, "convert_native_path", lambda *a, **k: calls.append((a, k)) or 5
    )
    document, _ = attached("s.tmx", input_format, mode="text", copy=allowed, language="de")
    assert document.items.export(document, "t", output_format) == 5
    ((arguments, keywords),) = calls
    assert arguments == ("s.tmx", "t", input_format, output_format)
    assert keywords == dict(
        source_language=None, target_language="de", mode="text", copy_if_same=copy
    )


def test_an_error_of_the_conversion_closes_the_wrapper_and_keeps_the_target(tmp_path, target):
    path = write(tmp_path / "s.po", po_text(3))
    document, source = attached(path, "po", mode="full")  # no PO mode: the converter refuses
    with pytest.raises(ValueError, match="PO mode must be"):
        try_native_interchange_export(document, target, "tmx")
    items = document.items
    assert items._closed and not items._exporting and source.source_closed == 1
    assert target.read_bytes() == OLD_CONTENT


def test_an_error_of_the_refresh_closes_the_wrapper(tmp_path, target, monkeypatch):
    path = write(tmp_path / "s.po", po_text(3))
    document, source = attached(path, "po")
    os.remove(path)  # the converter declines PO into PO without reading; the refresh fails
    with pytest.raises(OSError):
        try_native_interchange_export(document, target, "po")
    assert document.items._closed and source.source_closed == 1


class FakeReader:
    def __init__(self, **values):
        self.__dict__.update(
            version="1.4",
            source_locale=None,
            target_locale="de",
            target_locales=["de"],
            export_origin="o",
            export_timestamp="t",
            source_language=None,
            target_language=None,
            target_languages=[],
            extensions={"input_format": "tmx"},
        )
        self.__dict__.update(values)
        self.batches = [[1], []]
        self.close_calls = 0

    def read_batch(self, batch_size):
        return self.batches.pop(0)

    def close(self):
        self.close_calls += 1


@pytest.mark.parametrize(("reported", "expected"), [(None, ""), ("", ""), (3, ""), ("en", "en")])
def test_a_refresh_without_a_source_locale_gives_the_empty_text(monkeypatch, reported, expected):
    reader = FakeReader(source_locale=reported)
    monkeypatch.setattr(interchange, "open_native_reader", lambda *a: reader)
    document, _ = attached("s.tmx", "tmx", mode="full")
    document.items._refresh_document_metadata(document)
    assert document.source_locale == expected and reader.close_calls == 1
    assert document.target_locales == ("de",) and document.extensions == {"input_format": "tmx"}


@pytest.mark.parametrize(
    ("field", "value"),
    [("target_locale", 1), ("target_locales", ("de",)), ("extensions", []), ("version", None)],
)
def test_refresh_values_of_the_wrong_kind_close_the_reader(monkeypatch, field, value):
    reader = FakeReader(**{field: value})
    monkeypatch.setattr(interchange, "open_native_reader", lambda *a: reader)
    document, _ = attached("s.xlf", "xliff", mode="full")
    with pytest.raises(TypeError):
        document.items._refresh_document_metadata(document)
    assert reader.close_calls == 1


def test_the_refresh_opens_its_reader_with_the_wrappers_options(monkeypatch):
    calls = []
    monkeypatch.setattr(
        interchange, "open_native_reader", lambda *a: calls.append(a) or FakeReader()
    )
    document, _ = attached("s.tmx", "tmx", mode="text_status", language="de")
    document.items._refresh_document_metadata(document)
    assert calls == [("s.tmx", "tmx", None, "de", "text_status")]


def test_iteration_hands_on_pairs_and_closes_once_at_the_end():
    document, source = attached("s.po", "po", count=2)
    items = document.items
    assert iter(items) is items
    assert next(items) == pairs(2)[0] and items._started
    assert list(items) == pairs(2)[1:]
    items.close()
    assert (source.closed, source.source_closed) == (1, 1)


@pytest.mark.parametrize(
    ("pairs_given", "error"),
    [
        ([("u", "not data")], "Data object expected"),
        ([(1, Data("x"))], "str object expected"),
        ([("u", Data("x"), 3)], r"tuple\[str, pavix.data.structure.Data\] object expected"),
    ],
)
def test_a_pair_of_the_wrong_shape_closes_the_wrapper(pairs_given, error):
    source = Source(pairs_given)
    items = NativeInterchangeItems(
        source,
        "s",
        "po",
        None,
        None,
        "auto",
        False,
        NativeDocumentSnapshot.from_document(streaming_document()),
        source.close_source,
    )
    with pytest.raises(TypeError, match=error):
        next(items)
    assert items._closed and source.closed == 1 and source.source_closed == 1
    with pytest.raises(RuntimeError, match="a stream can be read once"):
        list(items)


def test_an_error_of_the_stream_closes_the_wrapper():
    source = Source(pairs(3), fail_at=1)
    document = streaming_document(source)
    attach_native_items(
        document,
        source_path="s",
        input_format="tmx",
        source_language=None,
        target_language=None,
        mode="full",
        copy_if_same=False,
        close_source=source.close_source,
    )
    assert next(document.items)[0] == "u0"
    with pytest.raises(LookupError):
        next(document.items)
    assert (source.closed, source.source_closed) == (1, 1)


def test_the_source_is_closed_even_when_closing_the_stream_fails():
    class Failing(Source):
        def close(self):
            raise OSError("cannot close")

    source = Failing([])
    items = NativeInterchangeItems(
        source,
        "s",
        "po",
        None,
        None,
        "auto",
        False,
        NativeDocumentSnapshot.from_document(streaming_document()),
        source.close_source,
    )
    with pytest.raises(OSError):
        items.close()
    assert source.source_closed == 1
    items.close()
    assert source.source_closed == 1


@pytest.mark.parametrize(
    ("position", "value", "expected"),
    [
        (0, [], "iterator object expected"),
        (1, None, "str object expected"),
        (3, 1, "str or None object expected"),
        (5, None, "str object expected"),
        (6, 0, "bool object expected"),
        (7, (), "NativeDocumentSnapshot object expected"),
        (8, "close", "callable object expected"),
    ],
)
def test_constructor_arguments_of_the_wrong_kind(position, value, expected):
    arguments = [
        iter(()),
        "s",
        "po",
        None,
        None,
        "auto",
        False,
        NativeDocumentSnapshot.from_document(streaming_document()),
        lambda: None,
    ]
    arguments[position] = value
    with pytest.raises(TypeError, match=expected):
        NativeInterchangeItems(*arguments)


class OfficeItems:
    def __init__(self, marker, result=4):
        self._pavix_native_office = marker
        self.result = result
        self.calls = []

    def __iter__(self):
        return iter(())

    def export(self, document, target_path, output_format):
        self.calls.append((target_path, output_format))
        return self.result


@pytest.mark.parametrize(("marker", "expected"), [(True, 4), (1, None), ("yes", None)])
def test_office_items_are_exported_only_when_marked_with_true_itself(marker, expected):
    items = OfficeItems(marker)
    document = streaming_document(items)
    assert try_native_interchange_export(document, "t", "xliff") == expected
    assert items.calls == ([("t", "xliff")] if expected else [])


def test_office_export_results_of_the_wrong_kind():
    document = streaming_document(OfficeItems(True, result="4"))
    with pytest.raises(TypeError, match="int or None object expected"):
        try_native_interchange_export(document, "t", "xliff")


def test_grouping_by_resource_is_left_to_the_ordinary_writer(tmp_path, target):
    path = write(tmp_path / "s.po", po_text(3))
    document, _ = attached(path, "po")
    assert try_native_interchange_export(document, target, "tmx", group_by_resource=True) is None
    assert target.read_bytes() == OLD_CONTENT and not document.items._closed


def test_plain_items_are_not_exported_natively():
    assert try_native_interchange_export(streaming_document(iter(pairs(1))), "t", "tmx") is None


def test_the_document_export_goes_through_the_wrapper(tmp_path):
    path = write(tmp_path / "s.tmx", tmx_text(3))
    document, source = attached(path, "tmx", mode="full", language="de", extensions={})
    target = tmp_path / "out.xlf"
    document.export.xliff(str(target))
    assert target.exists() and source.source_closed == 1 and source.taken == 0


@pytest.mark.parametrize(
    ("input_format", "added"), [("xliff", {"xliff_version": "2.0"}), ("tmx", {})]
)
def test_the_refresh_of_xliff_input_records_the_readers_version(monkeypatch, input_format, added):
    reader = FakeReader(version="2.0", extensions={"input_format": input_format})
    monkeypatch.setattr(interchange, "open_native_reader", lambda *a: reader)
    document, _ = attached("s", input_format, mode="full")
    document.items._refresh_document_metadata(document)
    assert document.extensions == {"input_format": input_format, **added}


def office_items(count):
    document = StreamingStructure(source_locale="en", target_locale="de", items=iter(pairs(count)))
    snapshot = NativeDocumentSnapshot.from_document(document)
    return NativeOfficeItems(iter(pairs(count)), snapshot)


WRAPPERS = {
    "interchange": lambda count: attached("s.po", "po", count=count)[0].items,
    "office": office_items,
}


@pytest.mark.parametrize("wrapper", WRAPPERS)
def test_items_closed_by_their_owner_midway_refuse_the_next_step(wrapper):
    # A writer between two steps must not take its owner's close for the end of the document.
    items = WRAPPERS[wrapper](3)
    next(items)
    items.close()
    with pytest.raises(ValueError, match="closed before their end"):
        next(items)


@pytest.mark.parametrize("wrapper", WRAPPERS)
def test_items_that_ran_out_or_were_never_read_end_quietly_once_closed(wrapper):
    ran_out = WRAPPERS[wrapper](2)
    assert list(ran_out) == pairs(2)
    ran_out.close()
    with pytest.raises(StopIteration):
        next(ran_out)
    unread = WRAPPERS[wrapper](2)
    unread.close()
    with pytest.raises(StopIteration):
        next(unread)
