"""A write that names an original never puts its output in the place of the file its document
was read from: ``regen.po(document, "messages.de.po", "messages.po")`` after reading
"messages.po" (the original and the output swapped), ``write.docx(document, "guide.docx",
"guide.de.docx")`` after reading "guide.docx". Every public path of every writer and
regeneration that takes an original, found in the public surface snapshot, refuses such a
call before anything is written, naming the call, both paths and which of the two the call
takes first; the file read keeps its bytes. An output that is a new file, or one the document
was not read from, is written."""

import asyncio
import importlib
import inspect
import os
import re
import shutil

import pytest
import test_regen_unplaced_translations as made
from public_paths import paths_wrapping
from test_output_over_source import _same_file

from pavix.data.structure import BaseStructure
from pavix.logic import Pavix

# The formats' names in their packages, as the originals of the regeneration tests call them.
_PACKAGES = {fmt: "json_i18n" if fmt == "json" else fmt for fmt in made.ORIGINALS}
_WRITERS_WITH_AN_ORIGINAL = ("html", "idml", "docx", "pptx")


def _functions():
    """{function: (format, kind)} of every form of every operation that takes an original."""
    functions = {}
    for fmt, package in _PACKAGES.items():
        module = importlib.import_module(f"pavix._formats.{package}.regen")
        for suffix in ("", "_async"):
            functions[getattr(module, f"regen_{package}{suffix}")] = (fmt, "regen")
    for fmt in _WRITERS_WITH_AN_ORIGINAL:
        module = importlib.import_module(f"pavix._formats.{fmt}.writer")
        for suffix in ("", "_async"):
            functions[getattr(module, f"export_{fmt}{suffix}")] = (fmt, "write")
    return functions


_FUNCTIONS = _functions()
_CASES = [
    pytest.param(path, value, *_FUNCTIONS[function], id=path)
    for path, value, function in paths_wrapping(set(_FUNCTIONS))
]


def test_the_table_holds_every_road_a_user_takes():
    paths = {case.values[0] for case in _CASES}
    assert {
        "parse.write.regen.po",
        "parse.write.regen.po_async",
        "parse.write.regen.json",
        "exporters.regen.regen_xliff",
        "exporters.regen_tmx_async",
        "document.regen.csv",
        "document.regen.xlsx",
        "parse.write.docx",
        "parse.write.async_.pptx",
        "write.html",
        "export.idml",
        "exporters.write.docx",
        "document.export.pptx",
    } <= paths
    # Every form of every operation has a path.
    assert {function for _path, _value, function in paths_wrapping(set(_FUNCTIONS))} == set(
        _FUNCTIONS
    )


def _translated(document):
    for unit in document.data.values():
        unit.target = "[de] " + unit.source
    return document


def _files(tmp_path, fmt):
    """The file the document is read from, the document (translated), and another original
    of the same format: a copy of the first."""
    read_from, document = made._original(tmp_path, fmt)
    other = tmp_path / f"other.{fmt}"
    shutil.copyfile(read_from, other)
    return read_from, _translated(document), other


def _call(path, value, kind, document, original, output):
    """The call the path makes, with the original and the output in their places."""
    arguments = (original, output) if kind == "regen" else (output, original)
    if path.startswith("document."):
        _document, namespace, method = path.split(".")
        result = getattr(getattr(document, namespace), method)(*arguments)
    else:
        result = value(document, *arguments)
    if inspect.isawaitable(result):
        asyncio.run(result)


@pytest.mark.parametrize(("path", "value", "fmt", "kind"), _CASES)
def test_an_output_over_the_file_read_is_refused_naming_both(tmp_path, path, value, fmt, kind):
    read_from, document, other = _files(tmp_path, fmt)
    before = read_from.read_bytes()
    with pytest.raises(ValueError) as refused:
        _call(path, value, kind, document, original=other, output=str(read_from))
    message = str(refused.value)
    names = "original_filepath, output_path" if kind == "regen" else f"filepath, source_{fmt}"
    shown = names if path.startswith("document.") else f"document, {names}"
    assert message.startswith(f"{path}({shown}): "), message
    assert f"{str(read_from)!r} is a file the document was read from" in message
    assert f"another file as the original, {str(other)!r}" in message
    first = "original before the output" if kind == "regen" else "output before the original"
    assert message.endswith(f"(this call takes the {first})"), message
    assert read_from.read_bytes() == before
    assert sorted(os.listdir(tmp_path)) == sorted([read_from.name, other.name])

    # The same call with a new output writes the translation: a refusal is all that kept the
    # file read from being replaced.
    output = tmp_path / f"out.{fmt}"
    _call(path, value, kind, document, original=other, output=output)
    assert made.READ_BACK[fmt](output).startswith("[de] ")


@pytest.mark.parametrize("fmt", _WRITERS_WITH_AN_ORIGINAL)
def test_the_facade_output_over_the_file_read_is_refused(tmp_path, fmt):
    # The facade writes a page or a package over the source file the document names.
    read_from, document, other = _files(tmp_path, fmt)
    before = read_from.read_bytes()
    document.extensions["source_file"] = str(other)
    with pytest.raises(ValueError) as refused:
        Pavix(document).output(read_from)
    assert str(refused.value).startswith(
        f"Pavix.output(filepath): filepath {str(read_from)!r} is a file the document was read"
        f" from, while document.extensions['source_file'] names another file as the original,"
        f" {str(other)!r}; "
    )
    assert str(refused.value).endswith(
        "(the original is the file document.extensions['source_file'] names)"
    )
    assert read_from.read_bytes() == before
    Pavix(document).output(tmp_path / f"out.{fmt}")
    assert made.READ_BACK[fmt](tmp_path / f"out.{fmt}").startswith("[de] ")


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
def test_an_office_write_given_no_original_takes_the_one_the_document_names(tmp_path, fmt):
    read_from, document, other = _files(tmp_path, fmt)
    before = read_from.read_bytes()
    document.extensions["source_file"] = str(other)
    write = getattr(importlib.import_module("pavix.parse.write"), fmt)
    with pytest.raises(ValueError) as refused:
        write(document, read_from)
    assert (
        f"while document.extensions['source_file'] names another file as the original,"
        f" {str(other)!r}" in str(refused.value)
    )
    assert str(refused.value).endswith(
        "(the original is the file document.extensions['source_file'] names)"
    )
    assert read_from.read_bytes() == before


@pytest.mark.parametrize("way", ["text", "dotted", "hard link", "symbolic link"])
@pytest.mark.parametrize("fmt", ["po", "docx"])
def test_the_file_read_is_known_however_its_path_is_spelt(tmp_path, fmt, way):
    read_from, document, other = _files(tmp_path, fmt)
    before = read_from.read_bytes()
    output = _same_file(read_from, way)
    call = made.REGENERATE[fmt]
    with pytest.raises(ValueError, match="is a file the document was read from"):
        call(document, other, output)
    assert read_from.read_bytes() == before


def test_a_relative_path_read_names_the_file_of_the_folder_it_was_read_in(tmp_path, monkeypatch):
    content, read = made.ORIGINALS["po"]
    (tmp_path / "first").mkdir()
    (tmp_path / "second").mkdir()
    for folder in ("first", "second"):
        (tmp_path / folder / "messages.po").write_text(content, encoding="utf-8")
        (tmp_path / folder / "messages.pot").write_text(content, encoding="utf-8")
    monkeypatch.chdir(tmp_path / "first")
    document = _translated(read("messages.po", progress=False))
    monkeypatch.chdir(tmp_path / "second")
    before = (tmp_path / "first" / "messages.po").read_bytes()
    # Here "messages.po" is another catalogue than the one read: it is written.
    made.REGENERATE["po"](document, "messages.pot", "messages.po")
    assert "[de] Hello" in (tmp_path / "second" / "messages.po").read_text(encoding="utf-8")
    with pytest.raises(ValueError, match="is a file the document was read from"):
        made.REGENERATE["po"](document, "messages.pot", tmp_path / "first" / "messages.po")
    assert (tmp_path / "first" / "messages.po").read_bytes() == before


@pytest.mark.parametrize("fmt", ["po", "xlsx", "pptx"])
def test_the_stream_and_the_document_read_through_detection_know_their_file(tmp_path, fmt):
    import pavix.parse
    import pavix.stream

    read_from, _document, other = _files(tmp_path, fmt)
    before = read_from.read_bytes()
    readers = [lambda path: Pavix.parse(path).document, pavix.parse.file]
    if hasattr(pavix.stream, fmt):
        readers.append(getattr(pavix.stream, fmt))
    for read in readers:
        document = read(str(read_from))
        with pytest.raises(ValueError, match=re.escape(f"{str(read_from)!r} is a file the")):
            made.REGENERATE[fmt](document, other, read_from)
    assert read_from.read_bytes() == before


def test_a_document_of_ones_own_and_a_copy_were_read_from_no_file(tmp_path):
    read_from, document, other = _files(tmp_path, "po")
    import copy

    for made_here in (BaseStructure("en", "de", dict(document.data)), copy.copy(document)):
        made.REGENERATE["po"](made_here, other, read_from)
        assert "[de] Hello" in read_from.read_text(encoding="utf-8")
        shutil.copyfile(other, read_from)


def test_a_document_read_from_bytes_was_read_from_no_file(tmp_path):
    read_from, _document, other = _files(tmp_path, "po")
    document = _translated(Pavix.parse_bytes(read_from.read_bytes()).document)
    made.REGENERATE["po"](document, other, read_from)
    assert "[de] Hello" in read_from.read_text(encoding="utf-8")


def test_a_file_read_that_is_gone_may_be_written_again(tmp_path):
    # Nothing is left to replace: the document's translations go into a new file of that name.
    read_from, document, other = _files(tmp_path, "po")
    read_from.unlink()
    made.REGENERATE["po"](document, other, read_from)
    assert "[de] Hello" in read_from.read_text(encoding="utf-8")


@pytest.mark.parametrize("road", ["json_i18n", "po_targets"])
def test_a_target_file_read_beside_its_source_may_be_regenerated_from_it(tmp_path, road):
    # Read a source with the translation file beside it, regenerate that file from the source:
    # the document was read from the source, which is the original here.
    import json

    import pavix.parse

    if road == "json_i18n":
        source, target = tmp_path / "en.json", tmp_path / "de.json"
        source.write_text('{"hello": "Hello"}', encoding="utf-8")
        target.write_text('{"hello": "Hallo"}', encoding="utf-8")
        document = pavix.parse.json_i18n(source, "en", "de", target_filepath=target)
        read_back = lambda path: json.loads(path.read_text(encoding="utf-8"))["hello"]  # noqa: E731
    else:
        content, _read = made.ORIGINALS["po"]
        source, target = tmp_path / "messages.pot", tmp_path / "de.po"
        source.write_text(content, encoding="utf-8")
        target.write_text(content.replace('msgstr ""\n', 'msgstr "Hallo"\n', 2), encoding="utf-8")
        document = pavix.parse.po_targets(source, {"de": target}, "en", progress=False)
        read_back = made.READ_BACK["po"]
    (unit,) = document.data.values()
    # A catalogue read per locale holds its translation among the unit's targets.
    if "de" in unit.targets:
        unit.targets["de"].text = "Servus"
    else:
        unit.target = "Servus"
    regenerate = made.REGENERATE["json" if road == "json_i18n" else "po"]
    regenerate(document, source, target, target_locale="de")
    assert read_back(target) == "Servus"
    # Swapped, the output is the source the document was read from.
    before = source.read_bytes()
    with pytest.raises(ValueError, match="is a file the document was read from"):
        regenerate(document, target, source, target_locale="de")
    assert source.read_bytes() == before
