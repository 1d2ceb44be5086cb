"""Interchange files: PavixWriter writes them, PavixReader streams them back unchanged."""

import dataclasses
import inspect
import os
import stat
import subprocess
import sys
import textwrap

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from unit_strategies import shape, units

from pavix import _nativeformat as native
from pavix.data.structure import (
    Comment,
    Data,
    Meta,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType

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


def write_file(path, pairs, **header):
    writer = native.PavixWriter(str(path), **{**HEADER, **header})
    for unit_id, data in pairs:
        writer.write(unit_id, data)
    writer.close()
    return path


def read_all(path, batch_size=256):
    reader = native.PavixReader(str(path))
    out = []
    while batch := reader.read_batch(batch_size):
        out.extend(batch)
    reader.close()
    return out


# Every escape of the written form, the other controls, DEL, non-BMP characters, empty and
# very long texts.
special_texts = st.one_of(
    st.just(""),
    st.text(alphabet=st.characters(max_codepoint=0x20), max_size=40),
    st.text(alphabet=st.sampled_from('"\\\b\t\n\f\r\x00\x1b\x7f é😀\U0010fffd'), max_size=40),
    st.text(
        alphabet=st.characters(
            min_codepoint=0x10000, max_codepoint=0x10FFFF, blacklist_categories=("Cs",)
        ),
        max_size=10,
    ),
    st.builds(lambda c, n: c * n, st.sampled_from(["x", "\n", "😀"]), st.integers(5000, 70000)),
)


@st.composite
def documents(draw):
    count = draw(st.integers(0, 4))
    ids = draw(
        st.lists(
            st.one_of(st.text(max_size=8), special_texts),
            min_size=count,
            max_size=count,
            unique=True,
        )
    )
    pairs = []
    for unit_id in ids:
        unit = draw(units)
        unit = dataclasses.replace(
            unit,
            source=draw(special_texts),
            extensions={**unit.extensions, draw(special_texts): draw(special_texts)},
        )
        pairs.append((unit_id, unit))
    header = dict(
        source_locale=draw(special_texts),
        target_locale=draw(st.none() | special_texts),
        target_locales=draw(st.lists(special_texts, max_size=3)),
        format_version=draw(st.sampled_from(["0.1", "0.2", ""])),
        export_origin=draw(special_texts),
        export_timestamp=draw(st.text(max_size=5)),
        source_language=draw(st.none() | st.text(max_size=5)),
        target_language=draw(st.none() | st.text(max_size=5)),
        target_languages=draw(st.lists(st.text(max_size=5), max_size=3)),
        extensions=draw(st.dictionaries(special_texts, special_texts, max_size=3)),
    )
    return header, pairs


@settings(
    max_examples=150,
    deadline=None,
    suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large],
)
@given(documents())
def test_documents_come_back_equal(tmp_path_factory, document):
    header, pairs = document
    path = tmp_path_factory.mktemp("round") / "doc.pavix"
    write_file(path, pairs, **header)
    reader = native.PavixReader(str(path))
    for name, value in header.items():
        assert getattr(reader, name) == value, name
    back = []
    while batch := reader.read_batch(3):
        back.extend(batch)
    assert back == pairs
    assert [shape(pair) for pair in back] == [shape(pair) for pair in pairs]


def test_every_tie_kind_and_status_round_trips(tmp_path):
    ties = {kind.value: TieData(kind.name, kind, position=i) for i, kind in enumerate(TieType)}
    pairs = [
        (status.value, Data("s", tags=Tags(ties, {}, [TextPart("x")], []), status=status))
        for status in TranslationStatus
    ]
    assert read_all(write_file(tmp_path / "t.pavix", pairs)) == pairs


def test_header_only_file_is_four_lines(tmp_path):
    path = write_file(tmp_path / "h.pavix", [])
    assert path.read_text() == '@pavix 1\ndocument {\n  source_locale = "en"\n}\n'
    reader = native.PavixReader(str(path))
    assert reader.read_batch() == []
    assert reader.closed is False
    reader.close()
    reader.close()
    assert reader.closed is True
    assert reader.source_locale == "en"
    assert reader.extensions == {}


def unit(target=None, targets=None, **fields):
    return Data("s", target, targets or {}, **fields)


PROJECTIONS = [
    pytest.param(
        unit(
            targets={
                "fr": TargetData("bonjour"),
                "de": TargetData("hallo", TranslationStatus.REVIEWED),
            }
        ),
        "de",
        None,
        True,
        unit("hallo", status=TranslationStatus.REVIEWED),
        id="entry-becomes-the-target",
    ),
    pytest.param(unit("legacy"), "de", "de", True, unit("legacy"), id="legacy-locale-keeps-it"),
    # The legacy target speaks for the document's target locale ("fr" here), or for every
    # locale when the document has none.
    pytest.param(
        unit("legacy"), "de", None, True, unit("legacy"), id="no-document-locale-keeps-it"
    ),
    pytest.param(
        unit("legacy", status=TranslationStatus.TRANSLATED),
        "de",
        "fr",
        True,
        unit(status=TranslationStatus.NEW),
        id="legacy-dropped-but-kept-as-new",
    ),
    pytest.param(unit("legacy"), "de", "fr", False, None, id="legacy-dropped-and-skipped"),
    # A locale is one key however spelt: "DE" names the locale asked for.
    pytest.param(unit("legacy"), "de", "DE", True, unit("legacy"), id="locale-spelt-otherwise"),
    pytest.param(
        unit(
            meta=Meta(usage_count=3, extensions={"a": "1", "b": "2"}),
            targets={
                "de": TargetData("x", meta=Meta(created="c", extensions={"b": "3", "c": "4"}))
            },
        ),
        "de",
        None,
        True,
        unit("x", meta=Meta(usage_count=3, created="c", extensions={"a": "1", "b": "3", "c": "4"})),
        id="meta-merges",
    ),
    pytest.param(
        unit(
            comments=[Comment("unit")],
            extensions={"k": "u", "z": "1"},
            status=TranslationStatus.NEW,
            targets={"de": TargetData(None, comments=[Comment("de")], extensions={"k": "t"})},
        ),
        "de",
        None,
        True,
        unit(
            comments=[Comment("de")], extensions={"k": "t", "z": "1"}, status=TranslationStatus.NEW
        ),
        id="comments-taken-status-kept-extensions-merged",
    ),
    pytest.param(
        unit(
            tags=Tags(
                {"1": TieData("1", TieType("b.open"))},
                {"2": TieData("2", TieType("b.open"))},
                [TextPart("a")],
                [TextPart("b")],
            ),
            targets={
                "de": TargetData(
                    "x", tags=TargetTags({"3": TieData("3", TieType("i.open"))}, [TextPart("c")])
                )
            },
        ),
        "de",
        None,
        True,
        unit(
            "x",
            tags=Tags(
                {"1": TieData("1", TieType("b.open"))},
                {"3": TieData("3", TieType("i.open"))},
                [TextPart("a")],
                [TextPart("c")],
            ),
        ),
        id="target-half-of-tags-replaced",
    ),
    pytest.param(
        unit(
            tags=Tags(
                {"1": TieData("1", TieType("b.open"))},
                {"2": TieData("2", TieType("b.open"))},
                [TextPart("a")],
                [TextPart("b")],
            ),
            targets={"de": TargetData("x")},
        ),
        "de",
        None,
        True,
        unit("x", tags=Tags({"1": TieData("1", TieType("b.open"))}, {}, [TextPart("a")], [])),
        id="entry-without-tags-empties-target-half",
    ),
    pytest.param(
        unit(targets={"de": TargetData("x", tags=TargetTags({}, [TextPart("c")]))}),
        "de",
        None,
        True,
        unit("x", tags=Tags({}, {}, [], [TextPart("c")])),
        id="unit-without-tags-gets-them",
    ),
]


@pytest.mark.parametrize(
    ("data", "locale", "document_locale", "include_missing", "expected"), PROJECTIONS
)
def test_read_target_batch_projects_each_unit(
    tmp_path, data, locale, document_locale, include_missing, expected
):
    path = write_file(tmp_path / "p.pavix", [("u", data)])
    reader = native.PavixReader(str(path))
    got = reader.read_target_batch(
        locale, document_locale=document_locale, include_missing=include_missing
    )
    assert got == ([] if expected is None else [("u", expected)])


def test_skipped_units_do_not_count_towards_the_batch(tmp_path):
    pairs = [(f"m{i}", unit()) for i in range(5)]
    pairs += [(f"h{i}", unit(targets={"de": TargetData(str(i))})) for i in range(2)]
    reader = native.PavixReader(str(write_file(tmp_path / "s.pavix", pairs)))
    got = reader.read_target_batch("de", include_missing=False, batch_size=2)
    assert [unit_id for unit_id, _ in got] == ["h0", "h1"]
    assert reader.read_target_batch("de", include_missing=False, batch_size=2) == []


HEAD = '@pavix 1\ndocument {\n  source_locale = "en"\n}\n'


def units_text(count, broken=None):
    out = HEAD
    for i in range(count):
        body = '  source = "s"\n' if i != broken else "  source = s\n"
        out += f'\nunit "u{i}" {{\n{body}}}\n'
    return out


@pytest.mark.parametrize(
    ("text", "error", "message"),
    [
        ("", ValueError, "PVX005 at line 1, column 1: missing Pavix magic line"),
        (
            "@pavix 2\n",
            ValueError,
            "PVX006 at line 1, column 1: unsupported Pavix schema version 2",
        ),
        (
            "\ufeff@pavix 1\n",
            ValueError,
            "PVX005 at line 1, column 1: expected magic line @pavix 1",
        ),
        ("# c\n\n@pavix 1  \n", ValueError, "PVX007 at line 4, column 1: missing document block"),
        (
            HEAD + '\nunit "a" {\n  source = "x"\n}\n\nunit "a" {\n',
            ValueError,
            "PVX009 at line 10, column 1: duplicate unit id a",
        ),
        (
            HEAD + '\nunit "a" {\n  source = "x"\n  meta {\n    created = "abc\n',
            ValueError,
            "PVX011 at line 9, column 15: unterminated quoted string",
        ),
    ],
)
def test_malformed_files_raise_their_diagnostic(tmp_path, text, error, message):
    path = tmp_path / "bad.pavix"
    path.write_text(text, encoding="utf-8")
    with pytest.raises(error) as raised:
        reader = native.PavixReader(str(path))
        while reader.read_batch():
            pass
    assert type(raised.value) is error
    assert raised.value.args[0].startswith(message)


def test_an_error_after_units_is_deferred_and_then_closes(tmp_path):
    path = tmp_path / "third.pavix"
    path.write_text(units_text(5, broken=2))
    reader = native.PavixReader(str(path))
    assert [u for u, _ in reader.read_batch(10)] == ["u0", "u1"]
    assert reader.closed is False
    with pytest.raises(ValueError, match="^PVX017 at line 15, column 3: source requires a quoted"):
        reader.read_batch(10)
    assert reader.closed is True
    with pytest.raises(RuntimeError, match="^Pavix reader is closed$"):
        reader.read_batch(10)
    with pytest.raises(ValueError, match="^batch_size must be between 1 and 16384$"):
        reader.read_batch(0)


# Batches are decoded a few hundred units at a time; sizes and errors on either side of
# those steps.
@pytest.mark.parametrize("count", [255, 256, 257, 600])
@pytest.mark.parametrize("size", [1, 255, 256, 257, 16384])
def test_batches_hold_every_unit_in_order(tmp_path, count, size):
    path = tmp_path / "n.pavix"
    path.write_text(units_text(count))
    reader = native.PavixReader(str(path))
    lengths, ids = [], []
    while batch := reader.read_batch(size):
        lengths.append(len(batch))
        ids += [unit_id for unit_id, _ in batch]
    assert ids == [f"u{i}" for i in range(count)]
    assert lengths == [size] * (count // size) + ([count % size] if count % size else [])


@pytest.mark.parametrize("broken", [1, 255, 256, 257, 300])
def test_an_error_deep_in_a_batch_is_deferred(tmp_path, broken):
    path = tmp_path / "late.pavix"
    path.write_text(units_text(600, broken=broken))
    reader = native.PavixReader(str(path))
    assert [u for u, _ in reader.read_batch(16384)] == [f"u{i}" for i in range(broken)]
    with pytest.raises(ValueError, match="^PVX017 at line .*: source requires a quoted"):
        reader.read_batch(16384)
    assert reader.closed is True


@pytest.mark.parametrize("fail_at", [0, 1, 255, 256, 400])
def test_a_failed_build_still_consumes_its_batch(tmp_path, monkeypatch, fail_at):
    from pavix.data import structure

    path = tmp_path / "f.pavix"
    path.write_text(units_text(900))
    reader = native.PavixReader(str(path))
    assert len(reader.read_batch(100)) == 100
    built = []

    def refusing(*args, **kwargs):
        if len(built) == fail_at:
            raise KeyError("refused")
        built.append(args)
        return Data(*args, **kwargs)

    monkeypatch.setattr(structure, "Data", refusing)
    with pytest.raises(KeyError, match="refused"):
        reader.read_batch(500)
    monkeypatch.undo()
    assert [u for u, _ in reader.read_batch(16384)] == [f"u{i}" for i in range(600, 900)]


@pytest.mark.parametrize("size", [0, 16385])
def test_batch_size_range(tmp_path, size):
    reader = native.PavixReader(str(write_file(tmp_path / "r.pavix", [("u", unit())])))
    with pytest.raises(ValueError, match="^batch_size must be between 1 and 16384$"):
        reader.read_batch(size)
    with pytest.raises(ValueError, match="^batch_size must be between 1 and 16384$"):
        reader.read_target_batch("de", batch_size=size)
    assert len(reader.read_batch(16384)) == 1


def test_directory_is_a_directory_error_naming_it():
    with pytest.raises(IsADirectoryError) as raised:
        native.PavixReader("/")
    assert raised.value.filename == "/"
    assert raised.value.errno == 21


def test_missing_file_is_file_not_found_with_its_path(tmp_path):
    missing = str(tmp_path / "missing.pavix")
    with pytest.raises(FileNotFoundError) as raised:
        native.PavixReader(missing)
    assert raised.value.filename == missing


def test_reader_attributes_copy_the_header(tmp_path):
    path = write_file(
        tmp_path / "a.pavix",
        [],
        target_locale="de",
        target_locales=["de", "fr"],
        format_version="0.2",
        extensions={"b": "1", "a": "2"},
    )
    reader = native.PavixReader(str(path))
    reader.close()
    assert (reader.target_locale, reader.target_locales, reader.format_version) == (
        "de",
        ["de", "fr"],
        "0.2",
    )
    assert list(reader.extensions.items()) == [("b", "1"), ("a", "2")]
    assert reader.target_locales is not reader.target_locales


OLD = "previous content\n"


@pytest.mark.parametrize(
    ("change", "error", "message"),
    [
        ({"target_locales": "de"}, TypeError, "target_locales"),
        ({"source_locale": 1}, TypeError, "source_locale"),
        ({"extensions": {"k": 1}}, TypeError, None),
        ({"extensions": []}, ValueError, "extensions must be a dict"),
        (
            {"export_origin": "x" * 1048576},
            ValueError,
            "^canonical line is 1048596 bytes; maximum is 1048576 bytes$",
        ),
    ],
)
def test_a_refused_writer_leaves_the_existing_file(tmp_path, change, error, message):
    path = tmp_path / "out.pavix"
    path.write_text(OLD)
    with pytest.raises(error, match=message):
        native.PavixWriter(str(path), **{**HEADER, **change})
    assert path.read_text() == OLD
    assert os.listdir(tmp_path) == ["out.pavix"]


@pytest.mark.parametrize(
    ("pairs", "error", "message"),
    [
        ([("u1", unit()), ("u1", unit())], ValueError, '^duplicate key "u1" in document.units$'),
        (
            [("u", Data("x" * 1048576))],
            ValueError,
            "^canonical line is 1048589 bytes; maximum is 1048576 bytes$",
        ),
        ([("u", unit()), ("v", object())], AttributeError, "source"),
    ],
)
def test_a_failed_write_aborts_and_leaves_the_existing_file(tmp_path, pairs, error, message):
    path = tmp_path / "out.pavix"
    path.write_text(OLD)
    writer = native.PavixWriter(str(path), **HEADER)
    with pytest.raises(error, match=message):
        for unit_id, data in pairs:
            writer.write(unit_id, data)
    assert writer.closed is True
    with pytest.raises(RuntimeError, match="^Pavix writer is aborted$"):
        writer.write("again", unit())
    writer.close()
    writer.abort()
    assert path.read_text() == OLD
    assert os.listdir(tmp_path) == ["out.pavix"]


FULL_DEVICE = textwrap.dedent(
    """
    import resource, signal, sys
    from pavix import _nativeformat as native
    from pavix.data.structure import Data
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    # Every write beyond 64 KiB fails, as on a device that is full.
    resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))
    header = dict(source_locale="en", target_locale=None, target_locales=[], format_version="0.1",
                  export_origin="", export_timestamp="", source_language=None,
                  target_language=None, target_languages=[], extensions={})
    writer = native.PavixWriter(sys.argv[1], **header)
    try:
        for i in range(1000):
            writer.write(f"u{i}", Data("x" * 500))
        writer.close()
    except OSError as error:
        print(type(error).__name__, error.errno, writer.closed)
    """
)


@pytest.mark.parametrize("fail_in", ["write", "close"])
def test_a_full_device_leaves_the_existing_file(tmp_path, fail_in):
    path = tmp_path / "out.pavix"
    path.write_text(OLD)
    script = FULL_DEVICE if fail_in == "write" else FULL_DEVICE.replace("range(1000)", "range(130)")
    result = subprocess.run(
        [sys.executable, "-c", script, str(path)], capture_output=True, text=True, check=True
    )
    assert result.stdout.split() == ["OSError", "27", "True"]
    assert path.read_text() == OLD
    assert os.listdir(tmp_path) == ["out.pavix"]


def test_close_replaces_abort_and_drop_discard(tmp_path):
    path = tmp_path / "out.pavix"
    path.write_text(OLD)
    writer = native.PavixWriter(str(path), **HEADER)
    writer.write("u", unit())
    assert path.read_text() == OLD
    writer.close()
    assert path.read_text() == HEAD + '\nunit "u" {\n  source = "s"\n}\n'
    assert writer.closed is True
    with pytest.raises(RuntimeError, match="^Pavix writer is closed$"):
        writer.write("v", unit())
    writer.abort()
    assert read_all(path) == [("u", unit())]

    aborted = native.PavixWriter(str(path), **HEADER)
    aborted.write("x", unit())
    aborted.abort()
    dropped = native.PavixWriter(str(path), **HEADER)
    dropped.write("y", unit())
    del dropped
    assert read_all(path) == [("u", unit())]
    assert os.listdir(tmp_path) == ["out.pavix"]


@pytest.mark.parametrize(
    ("cls", "method", "signature"),
    [
        (native.PavixReader, "read_batch", "(self, /, batch_size=Ellipsis)"),
        (
            native.PavixReader,
            "read_target_batch",
            "(self, /, locale, document_locale=None, include_missing=True, batch_size=Ellipsis)",
        ),
        (native.PavixReader, "close", "(self, /)"),
        (native.PavixWriter, "write", "(self, /, unit_id, data)"),
        (native.PavixWriter, "close", "(self, /)"),
        (native.PavixWriter, "abort", "(self, /)"),
        (native.Reader, "read_batch", "(self, /, batch_size=Ellipsis)"),
        (native.Reader, "close", "(self, /)"),
        (native.PoReader, "read_batch", "(self, /, batch_size=Ellipsis)"),
        (native.PoReader, "close", "(self, /)"),
    ],
)
def test_methods_report_their_text_signature(cls, method, signature):
    value = getattr(cls, method)
    assert str(inspect.signature(value)) == signature
    assert value.__doc__ is None


def test_methods_forward_keywords(tmp_path):
    writer = native.PavixWriter(path=str(tmp_path / "k.pavix"), **{k: v for k, v in HEADER.items()})
    writer.write(unit_id="u", data=unit())
    writer.close()
    reader = native.PavixReader(path=str(tmp_path / "k.pavix"))
    assert reader.read_target_batch(locale="de", document_locale=None, batch_size=1) == [
        ("u", unit(status=TranslationStatus.NEW))
    ]


@pytest.mark.parametrize(
    ("reenter", "message"),
    [
        (lambda writer: writer.write("v", unit()), "^Already borrowed$"),
        (lambda writer: writer.close(), "^Already borrowed$"),
        (lambda writer: writer.closed, "^Already mutably borrowed$"),
    ],
)
def test_a_call_inside_a_running_call_is_refused(tmp_path, reenter, message):
    writer = native.PavixWriter(str(tmp_path / "b.pavix"), **HEADER)

    class Reentrant:
        @property
        def source(self):
            reenter(writer)
            return "s"

    with pytest.raises(RuntimeError, match=message):
        writer.write("u", Reentrant())


@pytest.mark.parametrize("enabled", [True, False])
def test_a_batch_leaves_the_collector_as_it_was(tmp_path, enabled):
    import gc

    reader = native.PavixReader(str(write_file(tmp_path / "g.pavix", [("u", unit())])))
    (gc.enable if enabled else gc.disable)()
    try:
        reader.read_batch()
        assert gc.isenabled() is enabled
    finally:
        gc.enable()


@pytest.mark.parametrize("umask", [0o022, 0o077, 0o002], ids=oct)
def test_a_new_file_gets_the_bits_any_new_file_gets(tmp_path, umask):
    # Interchange files are shared documents: the umask decides, as for a file Python opens.
    previous = os.umask(umask)
    try:
        written = write_file(tmp_path / "new.pavix", [])
        with open(tmp_path / "plain.txt", "w"):
            pass
    finally:
        os.umask(previous)
    assert stat.S_IMODE(written.stat().st_mode) == stat.S_IMODE(
        (tmp_path / "plain.txt").stat().st_mode
    )
