"""Whole-file loads, exports and conversions in one native call, written atomically."""

import os
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import polib
import pytest
from interchange_samples import po_text, tmx_text, write, xliff_text

from pavix import _nativeformat as native
from pavix.data.structure import BaseStructure, Data
from pavix.parsers import interchange

XLIFF_12 = "{urn:oasis:names:tc:xliff:document:1.2}"
OLD_CONTENT = b"previous content\n"


def leftovers(folder):
    """Hidden temporary files of the atomic writer left in a folder."""
    return [name for name in os.listdir(folder) if name.startswith(".")]


@pytest.fixture
def target(tmp_path):
    path = tmp_path / "out" / "target.file"
    path.parent.mkdir()
    path.write_bytes(OLD_CONTENT)
    return path


@pytest.fixture
def tmx_file(tmp_path):
    return write(tmp_path / "source.tmx", tmx_text(3))


@pytest.fixture
def po_file(tmp_path):
    return write(tmp_path / "source.po", po_text(3))


def tmx_sources(path):
    return [tu.find("tuv/seg").text for tu in ElementTree.parse(path).getroot().iter("tu")]


def test_po_into_po_declines_and_leaves_the_target_and_no_temporary_file(po_file, target):
    written = interchange.convert_native_path(po_file, target, "po", "po", mode="auto")
    assert written is None
    assert target.read_bytes() == OLD_CONTENT
    assert leftovers(target.parent) == []


@pytest.mark.parametrize(
    ("source", "input_format", "output_format", "mode"),
    [
        ("po", "po", "tmx", "auto"),
        ("po", "po", "xliff", "gettext"),
        ("tmx", "tmx", "xliff", "full"),
        ("tmx", "tmx", "po", "full"),
        ("xliff", "xliff", "tmx", "text"),
    ],
)
def test_a_conversion_replaces_the_target_with_the_whole_output(
    tmp_path, target, source, input_format, output_format, mode
):
    texts = {"po": po_text(3), "tmx": tmx_text(3), "xliff": xliff_text(3)}
    source_path = write(tmp_path / f"source.{source}", texts[source])
    written = interchange.convert_native_path(
        Path(source_path),
        target,
        input_format,
        output_format,
        source_language="en",
        target_language="de",
        mode=mode,
    )
    assert written == 3
    if output_format == "po":
        assert [entry.msgid for entry in polib.pofile(str(target))] == [
            f"Source {n}" for n in range(3)
        ]
    elif output_format == "tmx":
        assert tmx_sources(target) == [f"Source {n}" for n in range(3)]
    else:
        sources = ElementTree.parse(target).getroot().iter(XLIFF_12 + "source")
        assert [element.text for element in sources] == [f"Source {n}" for n in range(3)]
    assert leftovers(target.parent) == []


def test_a_declined_tmx_conversion_leaves_the_target(tmp_path, target):
    source = write(tmp_path / "two.tmx", tmx_text(2, targets=("de", "fr")))
    assert interchange.convert_native_path(source, target, "tmx", "xliff") is None
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []


def test_po_input_needs_a_po_mode(po_file, target):
    with pytest.raises(ValueError, match="PO mode must be"):
        interchange.convert_native_path(po_file, target, "po", "tmx")
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []


def test_the_target_folder_is_created(tmx_file, tmp_path):
    target = tmp_path / "new" / "deeper" / "out.xlf"
    assert interchange.convert_native_path(tmx_file, target, "tmx", "xliff", target_language="de")
    assert target.exists()


class Recorder:
    """A native function double that records its arguments and returns or raises."""

    def __init__(self, result=3, error=None):
        self.calls = []
        self.result, self.error = result, error

    def __call__(self, *arguments):
        self.calls.append(arguments)
        if self.error is not None:
            raise self.error
        return self.result


def test_convert_native_path_forwards_every_argument_in_order(monkeypatch, target):
    converter = Recorder()
    monkeypatch.setattr(native, "convert_interchange", converter)
    written = interchange.convert_native_path(
        Path("/src/file.tmx"),
        target,
        "tmx",
        "xliff",
        source_language="en",
        target_language="de",
        mode="text_status",
        copy_if_same=True,
    )
    assert written == 3
    # The native function gets the target itself and stages its output beside it: the
    # output is written once, not into a temporary file that is copied or renamed again.
    assert converter.calls == [
        ("/src/file.tmx", str(target), "tmx", "xliff", "en", "de", "text_status", True)
    ]


@pytest.mark.parametrize(
    ("recorder", "raised"),
    [
        (Recorder(error=ValueError("bad data")), ValueError),
        (Recorder(result="3"), TypeError),
        (Recorder(result=3.0), TypeError),
    ],
)
def test_a_failing_or_odd_native_result_is_raised(monkeypatch, target, recorder, raised):
    monkeypatch.setattr(native, "convert_interchange", recorder)
    with pytest.raises(raised):
        interchange.convert_native_path("s", target, "tmx", "xliff")
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []


def test_a_failing_native_conversion_leaves_the_previous_target(tmp_path, target):
    # The last of 600 units is broken: the output was under way when the error came.
    text = tmx_text(600)
    last = text.rindex("<seg>")
    source = write(tmp_path / "broken.tmx", text[:last] + "<seg>&undefined;" + text[last + 5 :])
    with pytest.raises(ValueError):
        interchange.convert_native_path(source, target, "tmx", "xliff", target_language="de")
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []


def test_a_declining_native_conversion_discards_what_it_wrote(target):
    # Complex units are left to the ordinary writers, after the head was written natively.
    catalogue = Path(__file__).parents[1] / "data" / "native_writers" / "catalogue.tmx"
    written = interchange.convert_native_path(
        catalogue, target, "tmx", "xliff", source_language="en", target_language="de"
    )
    assert written is None
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []


def test_materialize_loads_a_whole_file(tmx_file):
    document = interchange.try_native_materialize(tmx_file, "tmx", target_language="de")
    assert isinstance(document, BaseStructure)
    assert [data.source for data in document.data.values()] == tmx_sources(tmx_file)


def test_materialize_forwards_its_arguments_in_order(monkeypatch):
    calls = []
    monkeypatch.setattr(native, "materialize_interchange", lambda *a: calls.append(a))
    result = interchange.try_native_materialize(
        Path("f.xlf"), "xliff", source_language="en", target_language="de", domain="d", mode="text"
    )
    assert result is None and calls == [("f.xlf", "xliff", "en", "de", "d", "text")]
    interchange.try_native_materialize("f.tmx", "tmx")
    assert calls[1] == ("f.tmx", "tmx", None, None, None, "full")
    monkeypatch.setattr(native, "_materialize_interchange_projected", lambda *a: calls.append(a))
    interchange.try_native_materialize("f.tmx", "tmx", projection="the options")
    assert calls[2] == ("f.tmx", "tmx", None, None, None, "full", "the options", None)
    interchange.try_native_materialize("f.tmx", "tmx", projection="the options", bar="the bar")
    assert calls[3][-2:] == ("the options", "the bar")


def test_materialize_builds_a_file_with_complex_units():
    catalogue = Path(__file__).parents[1] / "data" / "native_writers" / "catalogue.tmx"
    units = interchange.try_native_materialize(catalogue, "tmx").data
    assert any(unit.plural is not None for unit in units.values())


def test_materialize_result_of_the_wrong_kind(monkeypatch):
    monkeypatch.setattr(native, "materialize_interchange", lambda *a: {})
    with pytest.raises(TypeError, match="BaseStructure or None object expected"):
        interchange.try_native_materialize("f", "tmx")


def test_po_materialize_loads_a_catalogue(po_file):
    document = interchange.try_native_po_materialize(po_file, source_locale="en")
    assert [data.source for data in document.data.values()] == [
        entry.msgid for entry in polib.pofile(po_file)
    ]


@pytest.mark.parametrize(
    ("keywords", "expected"),
    [
        ({}, ("f.po", None, None, "auto")),
        ({"source_locale": ""}, ("f.po", None, None, "auto")),
        (
            {"source_locale": "en", "target_locale": "de", "mode": "source"},
            ("f.po", "en", "de", "source"),
        ),
        ({"projection": "the options"}, ("f.po", None, None, "auto", "the options")),
    ],
)
def test_po_materialize_forwards_and_passes_an_empty_source_locale_as_none(
    monkeypatch, keywords, expected
):
    calls = []
    document = BaseStructure("en", None, {})
    monkeypatch.setattr(native, "materialize_po", lambda *a: calls.append(a) or document)
    monkeypatch.setattr(native, "_materialize_po_projected", lambda *a: calls.append(a) or document)
    assert interchange.try_native_po_materialize(Path("f.po"), **keywords) is document
    assert calls == [expected]


def test_po_materialize_never_declines(monkeypatch):
    monkeypatch.setattr(native, "materialize_po", lambda *a: None)
    with pytest.raises(TypeError, match="BaseStructure object expected; got None"):
        interchange.try_native_po_materialize("f.po")


def document_of(count=3, **extensions):
    data = {f"u{n}": Data(f"Source {n}", target=f"Ziel {n}") for n in range(count)}
    return BaseStructure("en", "de", data, extensions=dict(extensions))


@pytest.mark.parametrize("output_format", ["tmx", "xliff"])
def test_base_export_writes_the_document(target, output_format):
    assert interchange.try_native_base_export(document_of(), target, output_format) == 3
    if output_format == "tmx":
        assert tmx_sources(target) == [f"Source {n}" for n in range(3)]
    assert leftovers(target.parent) == []


def test_base_export_leaves_grouping_by_resource_to_the_ordinary_writer(monkeypatch, target):
    monkeypatch.setitem(sys.modules, "pavix._nativeformat", None)  # nothing may be imported
    written = interchange.try_native_base_export(
        document_of(), target, "xliff", group_by_resource=True
    )
    assert written is None and target.read_bytes() == OLD_CONTENT


def test_base_export_declines_a_document_with_two_target_locales(target):
    document = document_of()
    document.target_locales = ("de", "fr")
    assert interchange.try_native_base_export(document, target, "tmx") is None
    assert target.read_bytes() == OLD_CONTENT and leftovers(target.parent) == []


@pytest.mark.parametrize(
    ("po_result", "expected_calls", "expected"),
    [(7, ["po"], 7), (None, ["po", "general"], 3)],
)
def test_a_document_read_from_po_tries_the_po_export_first(
    monkeypatch, target, po_result, expected_calls, expected
):
    calls = []
    monkeypatch.setattr(
        native,
        "export_base_po_interchange",
        lambda document, path, output_format: calls.append("po") or po_result,
    )
    monkeypatch.setattr(
        native,
        "export_base_interchange",
        lambda document, path, output_format: calls.append("general") or 3,
    )
    document = document_of(input_format="po")
    assert interchange.try_native_base_export(document, target, "tmx") == expected
    assert calls == expected_calls


def test_a_document_from_another_format_skips_the_po_export(monkeypatch, target):
    monkeypatch.setattr(native, "export_base_po_interchange", None)  # would fail if called
    assert interchange.try_native_base_export(document_of(input_format="tmx"), target, "tmx")


def test_an_input_format_of_the_wrong_kind_writes_nothing(target):
    with pytest.raises(TypeError, match="str or None object expected; got int"):
        interchange.try_native_base_export(document_of(input_format=1), target, "tmx")
    assert target.read_bytes() == OLD_CONTENT


def test_po_exports_write_through_the_native_writers(po_file, target, tmp_path):
    document = interchange.try_native_po_materialize(po_file, source_locale="en")
    assert interchange.try_native_base_po_interchange_export(document, target, "tmx") == 3
    assert tmx_sources(target) == [f"Source {n}" for n in range(3)]
    po_target = tmp_path / "out.po"
    assert interchange.try_native_base_po_export(document, po_target, mode="gettext") == 3
    assert [(e.msgid, e.msgstr) for e in polib.pofile(str(po_target))] == [
        (e.msgid, e.msgstr) for e in polib.pofile(po_file)
    ]


def test_po_export_forwards_its_mode(monkeypatch, target):
    calls = []
    monkeypatch.setattr(native, "export_base_po", lambda *a: calls.append(a[2]) or 1)
    interchange.try_native_base_po_export(document_of(), target, mode="source")
    interchange.try_native_base_po_export(document_of(), target)
    assert calls == ["source", "auto"]


@pytest.mark.parametrize(
    ("call", "expected"),
    [
        (lambda: interchange.try_native_base_export({}, "t", "tmx"), "BaseStructure object"),
        (lambda: interchange.try_native_base_export(document_of(), "t", 1), "str object"),
        (
            lambda: interchange.try_native_base_export(
                document_of(), "t", "tmx", group_by_resource=1
            ),
            "bool object",
        ),
        (lambda: interchange.try_native_base_po_export(None, "t"), "BaseStructure object"),
        (lambda: interchange.try_native_base_po_export(document_of(), "t", mode=None), "str"),
        (
            lambda: interchange.try_native_base_po_interchange_export(document_of(), "t", None),
            "str object",
        ),
        (lambda: interchange.convert_native_path("s", "t", "tmx", "xliff", mode=1), "str object"),
        (
            lambda: interchange.convert_native_path("s", "t", "tmx", "xliff", copy_if_same=1),
            "bool object",
        ),
        (
            lambda: interchange.convert_native_path("s", "t", "tmx", "xliff", source_language=1),
            "str or None",
        ),
        (lambda: interchange.convert_native_path("s", "t", None, "xliff"), "str object"),
        (lambda: interchange.try_native_materialize("s", "tmx", domain=1), "str or None"),
        (lambda: interchange.try_native_po_materialize("s", source_locale=None), "str object"),
    ],
)
def test_arguments_of_the_wrong_kind_fail_before_anything_is_imported(monkeypatch, call, expected):
    monkeypatch.setitem(sys.modules, "pavix._nativeformat", None)
    with pytest.raises(TypeError, match=expected):
        call()


def test_the_document_export_takes_the_native_path(tmp_path):
    target = tmp_path / "out.tmx"
    document_of().export.tmx(str(target))
    assert tmx_sources(target) == [f"Source {n}" for n in range(3)]
