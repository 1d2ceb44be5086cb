"""Opening the native readers and reading them out as lazy record streams."""

import gc
import xml.etree.ElementTree as ElementTree

import pytest
from interchange_samples import po_text, tmx_text, write, xliff_text

from pavix import _nativeformat as native
from pavix.data.structure import StreamingStructure
from pavix.parsers import interchange


@pytest.fixture
def tmx_of(tmp_path):
    return lambda count, **options: write(tmp_path / f"f{count}.tmx", tmx_text(count, **options))


class CountingReader:
    """Wraps a native reader and counts what was asked of it."""

    def __init__(self, reader):
        self.reader = reader
        self.sizes = []
        self.close_calls = 0

    def read_batch(self, batch_size):
        self.sizes.append(batch_size)
        return self.reader.read_batch(batch_size)

    def close(self):
        self.close_calls += 1
        return self.reader.close()

    @property
    def closed(self):
        return self.reader.closed


@pytest.mark.parametrize(
    ("count", "batch_size", "sizes"),
    [(0, 256, [256]), (256, 256, [256, 256]), (5, 2, [2, 2, 2, 2]), (3, 16384, [16384, 16384])],
)
def test_records_come_in_file_order_and_the_reader_is_closed_once(tmx_of, count, batch_size, sizes):
    path = tmx_of(count)
    reader = CountingReader(interchange.open_native_reader(path, "tmx"))
    records = list(interchange.iter_native_records(reader, batch_size))
    tuids = [tu.get("tuid") for tu in ElementTree.parse(path).getroot().iter("tu")]
    assert [record[1] for record in records] == tuids
    assert all(len(record) == 8 for record in records)
    assert reader.sizes == sizes and reader.close_calls == 1 and reader.closed


def test_the_default_batch_is_256(tmx_of):
    reader = CountingReader(interchange.open_native_reader(tmx_of(300), "tmx"))
    assert len(list(interchange.iter_native_records(reader))) == 300
    assert reader.sizes == [256, 256, 256]


def test_nothing_is_read_before_the_first_request(tmx_of):
    reader = CountingReader(interchange.open_native_reader(tmx_of(3), "tmx"))
    stream = interchange.iter_native_records(reader)
    assert reader.sizes == []
    stream.close()  # closed before it started: the reader stays the caller's
    assert reader.close_calls == 0


def test_a_batch_size_below_one_fails_at_the_first_request_and_leaves_the_reader_open(tmx_of):
    reader = CountingReader(interchange.open_native_reader(tmx_of(3), "tmx"))
    stream = interchange.iter_native_records(reader, 0)
    with pytest.raises(ValueError, match="^batch_size must be at least 1$"):
        next(stream)
    assert reader.close_calls == 0 and not reader.closed
    assert reader.read_batch(10)  # still the caller's to read


def test_a_batch_size_the_reader_refuses_fails_at_the_first_read_and_closes_it(tmx_of):
    reader = CountingReader(interchange.open_native_reader(tmx_of(3), "tmx"))
    with pytest.raises(ValueError, match="batch_size must be between 1 and 16384"):
        next(interchange.iter_native_records(reader, 20000))
    assert reader.close_calls == 1 and reader.closed


@pytest.mark.parametrize("how", ["close", "drop"])
def test_a_consumer_that_stops_early_closes_the_reader(tmx_of, how):
    reader = CountingReader(interchange.open_native_reader(tmx_of(300), "tmx"))
    stream = interchange.iter_native_records(reader)
    assert [next(stream)[1] for _ in range(3)] == ["t0", "t1", "t2"]
    if how == "close":
        stream.close()
        stream.close()
    else:
        del stream
        gc.collect()
    assert reader.close_calls == 1 and reader.sizes == [256]


class ScriptedReader:
    def __init__(self, batches, close_result=None, close_error=None):
        self.batches = list(batches)
        self.close_result = close_result
        self.close_error = close_error
        self.close_calls = 0

    def read_batch(self, batch_size):
        batch = self.batches.pop(0)
        if isinstance(batch, BaseException):
            raise batch
        return batch

    def close(self):
        self.close_calls += 1
        if self.close_error is not None:
            raise self.close_error
        return self.close_result


def test_a_read_error_closes_the_reader_and_reaches_the_consumer_after_the_records():
    error = LookupError("broken unit")
    reader = ScriptedReader([["a", "b"], error])
    stream = interchange.iter_native_records(reader)
    assert next(stream) == "a" and next(stream) == "b"
    with pytest.raises(LookupError) as raised:
        next(stream)
    assert raised.value is error and reader.close_calls == 1
    assert list(stream) == []


@pytest.mark.parametrize(
    ("reader", "expected"),
    [
        (ScriptedReader([("a",)]), "list object expected; got tuple"),
        (ScriptedReader([[]], close_result=0), "None object expected; got int"),
    ],
)
def test_batches_and_close_results_of_the_wrong_kind(reader, expected):
    with pytest.raises(TypeError, match=expected):
        list(interchange.iter_native_records(reader))
    assert reader.close_calls == 1


def test_an_error_of_close_replaces_the_read_error():
    first, second = LookupError("read"), OSError("close")
    reader = ScriptedReader([first], close_error=second)
    with pytest.raises(OSError) as raised:
        list(interchange.iter_native_records(reader))
    assert raised.value is second and raised.value.__context__ is first


@pytest.mark.parametrize(
    ("text", "format_name", "version"),
    [(tmx_text(2), "tmx", "1.4"), (xliff_text(2), "xliff", "1.2")],
)
def test_open_native_reader_returns_a_native_reader(tmp_path, text, format_name, version):
    path = write(tmp_path / f"f.{format_name}", text)
    reader = interchange.open_native_reader(path, format_name)
    assert isinstance(reader, native.Reader) and reader.version == version
    assert len(reader.read_batch(16)) == 2
    reader.close()


def test_open_native_reader_passes_the_mode(tmp_path, monkeypatch):
    calls = []
    monkeypatch.setattr(native, "Reader", lambda *arguments: calls.append(arguments))
    monkeypatch.setattr(native, "PoReader", lambda *arguments: calls.append(arguments))
    interchange.open_native_reader("p", "tmx", "en", "de", "text_status")
    interchange.open_native_po_reader("q", "en", "fr", "source")
    interchange.open_native_reader("r", "xliff")
    interchange.open_native_po_reader("s")
    assert calls == [
        ("p", "tmx", "en", "de", "text_status"),
        # The last: a template's plural forms for its target locale, none asked for here.
        ("q", "en", "fr", "source", None),
        ("r", "xliff", None, None, "full"),
        ("s", None, None, "auto", None),
    ]


@pytest.mark.parametrize(
    ("call", "expected"),
    [
        (lambda: interchange.open_native_reader(1, "tmx"), "str object expected"),
        (lambda: interchange.open_native_reader("p", None), "str object expected"),
        (lambda: interchange.open_native_reader("p", "tmx", 1), "str or None object expected"),
        (lambda: interchange.open_native_reader("p", "tmx", None, 1), "str or None"),
        (lambda: interchange.open_native_reader("p", "tmx", mode=None), "str object expected"),
        (lambda: interchange.open_native_po_reader(b"p"), "str object expected"),
        (lambda: interchange.open_native_po_reader("p", 1), "str or None object expected"),
        (lambda: interchange.open_native_po_reader("p", None, 1), "str or None"),
        (lambda: interchange.open_native_po_reader("p", mode=1), "str object expected"),
        (lambda: interchange.iter_native_records(None, "256"), "int object expected"),
    ],
)
def test_arguments_of_the_wrong_kind(call, expected):
    with pytest.raises(TypeError, match=expected):
        call()


@pytest.mark.parametrize(
    ("call", "error"),
    [
        (lambda p: interchange.open_native_reader(p, "csv"), "format_name must be 'tmx' or"),
        (lambda p: interchange.open_native_reader(p, "tmx", mode="x"), "mode must be 'full'"),
        (lambda p: interchange.open_native_po_reader(p, mode="full"), "PO mode must be"),
    ],
)
def test_native_constructor_errors_propagate(tmx_of, call, error):
    with pytest.raises(ValueError, match=error):
        call(tmx_of(1))


def test_a_missing_file_is_an_os_error(tmp_path):
    with pytest.raises(OSError):
        interchange.open_native_reader(str(tmp_path / "none.tmx"), "tmx")


def streaming_document(**values):
    fields = dict(
        source_locale="xx",
        target_locale=None,
        items=iter(()),
        target_locales=(),
        format_version="9.9",
        export_origin="o",
        export_timestamp="t",
        source_language=None,
        target_language=None,
        target_languages=(),
        extensions={"old": 1},
    )
    fields.update(values)
    return StreamingStructure(**fields)


class MetadataReader:
    def __init__(self, **values):
        self.__dict__.update(
            source_locale="en",
            target_locale="de",
            target_locales=["de", "fr"],
            export_origin="origin",
            export_timestamp="stamp",
            source_language="en-US",
            target_language=None,
            target_languages=["de-DE"],
            extensions={"po_import_mode": "gettext"},
            format_version="never read",
        )
        self.__dict__.update(values)


def test_po_reader_metadata_is_copied_onto_the_document_in_place():
    shared = {"old": 1}
    document = streaming_document(extensions=shared)
    interchange._apply_po_reader_metadata(document, MetadataReader())
    assert document.source_locale == "en" and document.target_locale == "de"
    assert document.target_locales == ("de", "fr") and document.target_languages == ("de-DE",)
    assert (document.export_origin, document.export_timestamp) == ("origin", "stamp")
    assert (document.source_language, document.target_language) == ("en-US", None)
    assert document.extensions is shared and shared == {"po_import_mode": "gettext"}
    assert document.format_version == "9.9"


def test_po_reader_metadata_from_a_real_reader(tmp_path):
    path = write(tmp_path / "c.po", po_text(2, language="fr"))
    reader = interchange.open_native_po_reader(path)
    while reader.read_batch(256):
        pass
    document = streaming_document()
    interchange._apply_po_reader_metadata(document, reader)
    reader.close()
    assert document.target_locale == reader.target_locale
    assert document.extensions == reader.extensions and "old" not in document.extensions


@pytest.mark.parametrize(
    ("field", "value", "expected"),
    [
        ("source_locale", None, "str object expected"),
        ("target_locale", 1, "str or None object expected"),
        ("target_locales", ("de",), "list object expected"),
        ("export_origin", None, "str object expected"),
        ("export_timestamp", 1, "str object expected"),
        ("source_language", 1, "str or None object expected"),
        ("target_language", b"", "str or None object expected"),
        ("target_languages", None, "list object expected"),
        ("extensions", [("a", 1)], "dict object expected"),
    ],
)
def test_po_reader_metadata_of_the_wrong_kind_keeps_earlier_fields(field, value, expected):
    document = streaming_document()
    with pytest.raises(TypeError, match=f"^{expected}"):
        interchange._apply_po_reader_metadata(document, MetadataReader(**{field: value}))
    if field != "source_locale":
        assert document.source_locale == "en"
    assert document.extensions == {"old": 1} or field == "extensions"


def test_native_backend_version(monkeypatch):
    assert interchange.native_backend_version() == native.backend_version() == "0.5.3"
    monkeypatch.setattr(native, "backend_version", lambda: 53)
    with pytest.raises(TypeError, match="str object expected; got int"):
        interchange.native_backend_version()


def test_a_missing_native_module_propagates(monkeypatch):
    import sys

    monkeypatch.setitem(sys.modules, "pavix._nativeformat", None)
    with pytest.raises(ImportError):
        interchange.open_native_reader("p", "tmx")
    with pytest.raises(ImportError):
        interchange.native_backend_version()
