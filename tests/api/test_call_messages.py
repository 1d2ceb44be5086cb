"""A refused argument of a write or regeneration function is named with the call it was
given to: swapped document and path are the usual cause."""

import asyncio
from pathlib import Path

import pytest

import pavix.parse.write as write
from pavix.data.structure import BaseStructure

DOCUMENT = "argument 'document' must be a BaseStructure or StreamingStructure; got"


@pytest.mark.parametrize(
    ("call", "name"),
    [
        (lambda path, document: write.po(path, document), "write.po"),
        (lambda path, document: write.json(path, document), "write.json"),
        (lambda path, document: write.docx(path, document), "write.docx"),
        (lambda path, document: write.async_.xliff(path, document), "write.async_.xliff"),
        (lambda path, document: write.regen.po(path, document, path), "write.regen.po"),
        (
            lambda path, document: write.regen.json_async(path, document, path),
            "write.regen.json_async",
        ),
    ],
)
def test_a_path_in_place_of_the_document_names_the_call_and_the_argument(tmp_path, call, name):
    document = BaseStructure("en", "de", {})
    with pytest.raises(TypeError) as raised:
        awaitable = call(tmp_path / "out.po", document)
        asyncio.run(awaitable)  # never reached: the call itself checks
    assert str(raised.value) == f"{name}: {DOCUMENT} pathlib.PosixPath"
    assert not list(tmp_path.iterdir())


def test_another_argument_is_named_with_its_call(tmp_path):
    document = BaseStructure("en", "de", {})
    with pytest.raises(TypeError) as raised:
        write.xliff(document, tmp_path / "out.xlf", resolve_placeholders="no")
    assert str(raised.value) == (
        "write.xliff: argument 'resolve_placeholders': bool object expected; got str"
    )
    with pytest.raises(TypeError, match=r"^document\.regen\.po: argument 'target_locale'"):
        document.regen.po(Path("in.po"), tmp_path / "out.po", target_locale=1)
