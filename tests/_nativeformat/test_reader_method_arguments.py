"""Wrong calls of the readers' and the writer's methods get the package's own messages."""

import re

import pytest

from pavix import _nativeformat as native
from pavix.data.structure import Data

HEADER = dict(
    source_locale="en",
    target_locale=None,
    target_locales=[],
    format_version="0.1",
    export_origin="",
    export_timestamp="",
    source_language=None,
    target_language=None,
    target_languages=[],
    extensions={},
)
PO = 'msgid "a"\nmsgstr "b"\n\nmsgid "c"\nmsgstr "d"\n'
TMX = (
    '<tmx version="1.4"><header srclang="en"/><body>'
    '<tu><tuv xml:lang="en"><seg>a</seg></tuv><tuv xml:lang="de"><seg>b</seg></tuv></tu>'
    '<tu><tuv xml:lang="en"><seg>c</seg></tuv></tu></body></tmx>'
)


def open_reader(kind, tmp_path):
    if kind == "po":
        path = tmp_path / "r.po"
        path.write_text(PO, encoding="utf-8")
        return native.PoReader(str(path))
    if kind == "tmx":
        path = tmp_path / "r.tmx"
        path.write_text(TMX, encoding="utf-8")
        return native.Reader(str(path), "tmx")
    path = tmp_path / "r.pavix"
    writer = native.PavixWriter(str(path), **HEADER)
    writer.write("a", Data("a", "b"))
    writer.write("c", Data("c", None))
    writer.close()
    return native.PavixReader(str(path))


READERS = ["po", "tmx", "pavix"]
# The interchange reader takes any int and checks its range; the PO and .pavix readers take
# a size that fits an unsigned 64-bit value and refuse a negative one as a wrong type.
SIZE_TYPE = {"tmx": "int", "po": "non-negative int", "pavix": "non-negative int"}

WRONG_CALLS = [
    ("read_batch", ("x",), {}, TypeError, "argument 'batch_size': {int} object expected; got str"),
    (
        "read_batch",
        (None,),
        {},
        TypeError,
        "argument 'batch_size': {int} object expected; got None",
    ),
    (
        "read_batch",
        (2.0,),
        {},
        TypeError,
        "argument 'batch_size': {int} object expected; got float",
    ),
    (
        "read_batch",
        (True,),
        {},
        TypeError,
        "argument 'batch_size': {int} object expected; got bool",
    ),
    (
        "read_batch",
        (1, 2),
        {},
        TypeError,
        "read_batch() takes at most 1 positional arguments (2 given)",
    ),
    (
        "read_batch",
        (),
        {"size": 1},
        TypeError,
        "read_batch() got an unexpected keyword argument 'size'",
    ),
    (
        "read_batch",
        (1,),
        {"batch_size": 1},
        TypeError,
        "read_batch() got multiple values for argument 'batch_size'",
    ),
    ("read_batch", (0,), {}, ValueError, "batch_size must be between 1 and 16384"),
    ("read_batch", (16385,), {}, ValueError, "batch_size must be between 1 and 16384"),
    ("read_batch", (2**63,), {}, ValueError, "batch_size must be between 1 and 16384"),
    ("close", (1,), {}, TypeError, "close() takes at most 0 positional arguments (1 given)"),
    ("close", (), {"force": True}, TypeError, "close() got an unexpected keyword argument 'force'"),
]


@pytest.mark.parametrize("kind", READERS)
@pytest.mark.parametrize(("method", "args", "kwargs", "error", "message"), WRONG_CALLS)
def test_a_wrong_call_gets_the_package_message_and_reads_nothing(
    tmp_path, kind, method, args, kwargs, error, message
):
    reader = open_reader(kind, tmp_path)
    message = message.replace("{int}", SIZE_TYPE[kind])
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        getattr(reader, method)(*args, **kwargs)
    # The refused call consumed nothing: both units are still there.
    assert [pair[2] if kind == "tmx" else pair[0] for pair in reader.read_batch(16384)] == [
        "a",
        "c",
    ]


@pytest.mark.parametrize(
    ("kind", "size", "error", "message"),
    [
        ("tmx", -1, ValueError, "batch_size must be between 1 and 16384"),
        ("tmx", 2**64, ValueError, "batch_size must be between 1 and 16384"),
        ("tmx", -(2**64), ValueError, "batch_size must be between 1 and 16384"),
        ("po", -1, TypeError, "argument 'batch_size': non-negative int object expected; got int"),
        (
            "po",
            2**64,
            TypeError,
            "argument 'batch_size': non-negative int object expected; got int",
        ),
        (
            "pavix",
            -1,
            TypeError,
            "argument 'batch_size': non-negative int object expected; got int",
        ),
        (
            "pavix",
            2**64,
            TypeError,
            "argument 'batch_size': non-negative int object expected; got int",
        ),
    ],
)
def test_sizes_past_the_integer_range(tmp_path, kind, size, error, message):
    reader = open_reader(kind, tmp_path)
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        reader.read_batch(size)
    assert len(reader.read_batch(16384)) == 2


@pytest.mark.parametrize("kind", READERS)
@pytest.mark.parametrize(
    ("args", "kwargs", "sizes"),
    [((), {}, [2]), ((1,), {}, [1, 1]), ((), {"batch_size": 1}, [1, 1]), ((16384,), {}, [2])],
)
def test_a_right_call_reads_batches_of_its_size(tmp_path, kind, args, kwargs, sizes):
    reader = open_reader(kind, tmp_path)
    got = []
    while batch := reader.read_batch(*args, **kwargs):
        got.append(len(batch))
    assert got == sizes
    assert reader.close() is None


@pytest.mark.parametrize(
    ("call", "error", "message"),
    [
        (
            lambda r: r.read_target_batch(),
            TypeError,
            "read_target_batch() missing required argument 'locale'",
        ),
        (
            lambda r: r.read_target_batch("de", None, 1),
            TypeError,
            "argument 'include_missing': bool object expected; got int",
        ),
        (
            lambda r: r.read_target_batch("de", batch_size="1"),
            TypeError,
            "argument 'batch_size': non-negative int object expected; got str",
        ),
        (
            lambda r: r.read_target_batch("de", None, True, 1, 2),
            TypeError,
            "read_target_batch() takes at most 4 positional arguments (5 given)",
        ),
    ],
)
def test_read_target_batch_wrong_calls(tmp_path, call, error, message):
    reader = open_reader("pavix", tmp_path)
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        call(reader)


def test_keywords_after_a_left_out_parameter_reach_the_method(tmp_path):
    # document_locale and include_missing keep their defaults; batch_size still applies.
    reader = open_reader("pavix", tmp_path)
    assert [unit_id for unit_id, _ in reader.read_target_batch("de", batch_size=1)] == ["a"]
    assert [unit_id for unit_id, _ in reader.read_target_batch("de", include_missing=False)] == []


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda w: w.write("u"), "write() missing required argument 'data'"),
        (lambda w: w.write(data=Data("s")), "write() missing required argument 'unit_id'"),
        (
            lambda w: w.write("u", Data("s"), 1),
            "write() takes at most 2 positional arguments (3 given)",
        ),
        (lambda w: w.abort(now=True), "abort() got an unexpected keyword argument 'now'"),
    ],
)
def test_writer_wrong_calls(tmp_path, call, message):
    writer = native.PavixWriter(str(tmp_path / "w.pavix"), **HEADER)
    with pytest.raises(TypeError, match=f"^{re.escape(message)}$"):
        call(writer)
    writer.abort()


def test_writer_into_a_descriptor_writes_there_and_stages_nothing(tmp_path, monkeypatch):
    """An int in place of the path is a file the caller keeps (an unnamed spool file): the
    units go straight into it from its offset; a bool is not taken for one."""
    import tempfile

    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    with tempfile.TemporaryFile() as spool:
        spool.write(b"kept ")
        spool.flush()
        writer = native.PavixWriter(spool.fileno(), **HEADER)
        writer.write("a", Data("a", "b"))
        writer._finish()
        writer.close()
        spool.seek(0)
        written = spool.read()
    assert list(tmp_path.iterdir()) == []
    reference = tmp_path / "reference.pavix"
    writer = native.PavixWriter(str(reference), **HEADER)
    writer.write("a", Data("a", "b"))
    writer.close()
    assert written == b"kept " + reference.read_bytes()
    with pytest.raises(TypeError, match=re.escape("argument 'path': str")):
        native.PavixWriter(True, **HEADER)
    with pytest.raises(OSError) as caught:
        native.PavixWriter(-1, **HEADER)
    assert caught.value.filename is None


@pytest.mark.parametrize(
    ("field", "value", "message"),
    [
        (
            "target_locales",
            5,
            "argument 'target_locales': sequence of str object expected; got int",
        ),
        (
            "target_locales",
            "de",
            "argument 'target_locales': sequence of str object expected; got str",
        ),
        ("target_locales", ["de", 1], "argument 'target_locales': str object expected; got int"),
        (
            "target_languages",
            (language for language in ["de"]),
            "argument 'target_languages': sequence of str object expected; got generator",
        ),
    ],
)
def test_writer_text_lists_name_the_argument(tmp_path, field, value, message):
    header = dict(HEADER, **{field: value})
    with pytest.raises(TypeError) as raised:
        native.PavixWriter(str(tmp_path / "out.pavix"), **header)
    assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []
