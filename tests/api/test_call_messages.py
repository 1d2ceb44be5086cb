"""A refused argument of a write or regeneration function is named with the public path the
caller called it by (``parse.write.po()``, ``export.po()``, ``exporters.write.tmx()``,
``document.regen.po()``), as every refusal names its call: swapped document and path are the
usual cause."""

import asyncio
from pathlib import Path

import pytest

import pavix.export
import pavix.export.async_
import pavix.exporters as exporters
import pavix.parse.write as write
from pavix.data.structure import BaseStructure

DOCUMENT = "argument 'document' must be a BaseStructure or StreamingStructure; got"


@pytest.mark.parametrize(
    ("call", "name"),
    [
        (lambda path, document: write.po(path, document), "parse.write.po"),
        (lambda path, document: pavix.write.po(path, document), "write.po"),
        (lambda path, document: pavix.export.po(path, document), "export.po"),
        (lambda path, document: pavix.export.async_.po(path, document), "export.async_.po"),
        (lambda path, document: write.json(path, document), "parse.write.json"),
        (lambda path, document: write.docx(path, document), "parse.write.docx"),
        (lambda path, document: write.async_.xliff(path, document), "parse.write.async_.xliff"),
        (lambda path, document: write.regen.po(path, document, path), "parse.write.regen.po"),
        (
            lambda path, document: write.regen.json_async(path, document, path),
            "parse.write.regen.json_async",
        ),
        (lambda path, document: exporters.write.tmx(path, document), "exporters.write.tmx"),
        (
            lambda path, document: exporters.async_.pptx(path, document),
            "exporters.async_.pptx",
        ),
        (lambda path, document: exporters.export_tmx(path, document), "exporters.export_tmx"),
        (
            lambda path, document: exporters.regen_csv(path, document, path),
            "exporters.regen_csv",
        ),
        (lambda path, document: exporters.export_docx(path, document), "exporters.export_docx"),
        (
            lambda path, document: exporters.export_pptx_async(path, document),
            "exporters.export_pptx_async",
        ),
        (
            lambda path, document: exporters.export_tmx_async(path, document),
            "exporters.export_tmx_async",
        ),
        (lambda path, document: exporters.export_po(path, document), "exporters.export_po"),
        (
            lambda path, document: exporters.export_json_i18n_async(path, document),
            "exporters.export_json_i18n_async",
        ),
        (lambda path, document: exporters.export_pavix(path, document), "exporters.export_pavix"),
        (lambda path, document: exporters.export_xliff(path, document), "exporters.export_xliff"),
        (
            lambda path, document: exporters.export_html_async(path, document),
            "exporters.export_html_async",
        ),
        (
            lambda path, document: exporters.export_idml(path, document, path),
            "exporters.export_idml",
        ),
    ],
)
def test_a_path_in_place_of_the_document_names_the_call_and_the_argument(tmp_path, call, name):
    document = BaseStructure("en", "de", {})
    with pytest.raises(TypeError) as raised:
        awaitable = call(tmp_path / "out.po", document)
        asyncio.run(awaitable)  # never reached: the call itself checks
    assert str(raised.value) == f"{name}(): {DOCUMENT} pathlib.PosixPath"
    assert not list(tmp_path.iterdir())


def test_another_argument_is_named_with_its_call(tmp_path):
    document = BaseStructure("en", "de", {})
    with pytest.raises(TypeError) as raised:
        write.xliff(document, tmp_path / "out.xlf", resolve_placeholders="no")
    assert str(raised.value) == (
        "parse.write.xliff(): argument 'resolve_placeholders': bool object expected; got str"
    )
    with pytest.raises(TypeError, match=r"^document\.regen\.po\(\): argument 'target_locale'"):
        document.regen.po(Path("in.po"), tmp_path / "out.po", target_locale=1)


@pytest.mark.parametrize(
    ("call", "arguments", "keywords", "message"),
    [
        (
            write.regen.xlsx,
            ("DOC", b"in.xlsx", "out.xlsx"),
            {},
            "parse.write.regen.xlsx(): argument 'original_filepath': str or os.PathLike object"
            " expected; got bytes",
        ),
        (
            write.html,
            ("DOC", 5),
            {},
            "parse.write.html(): argument 'filepath': str or os.PathLike object expected; got int",
        ),
        (
            write.html,
            ("DOC", "out.html", 3),
            {},
            "parse.write.html(): argument 'source_html': str, os.PathLike or None object"
            " expected; got int",
        ),
        (
            write.regen.idml,
            ("DOC", "in.idml", None),
            {},
            "parse.write.regen.idml(): argument 'output_path': str or os.PathLike object"
            " expected; got None",
        ),
        (
            write.async_.docx,
            ("DOC", "out.docx"),
            {"options": 1},
            "parse.write.async_.docx(): argument 'options': pavix.office.options."
            "OfficeExportOptions or None object expected; got int",
        ),
        (
            write.regen.json,
            ("DOC", "in.json", "out.json"),
            {"indent": "2"},
            "parse.write.regen.json(): argument 'indent': int object expected; got str",
        ),
        (
            write.regen.xlsx_async,
            ("DOC", "in.xlsx", "out.xlsx"),
            {"sheet_index": True},
            "parse.write.regen.xlsx_async(): argument 'sheet_index': int object expected; got bool",
        ),
        (
            exporters.write.csv,
            ("DOC", "out.csv"),
            {"column_order": ["id"]},
            "exporters.write.csv(): argument 'column_order': tuple object expected; got list",
        ),
        (
            exporters.export_xlsx_async,
            ("DOC", "out.xlsx"),
            {"column_order": ["id"]},
            "exporters.export_xlsx_async(): argument 'column_order': tuple object expected;"
            " got list",
        ),
        (
            exporters.async_.json_i18n,
            ("DOC", "out.json", 1),
            {},
            "exporters.async_.json_i18n(): argument 'nested': bool object expected; got int",
        ),
        (
            exporters.export_xliff_targets,
            ([("de", "DOC")], "out.xlf"),
            {},
            "exporters.export_xliff_targets(): argument 'documents': dict object expected;"
            " got list",
        ),
        (
            exporters.export_xliff_targets_async,
            ({}, "out.xlf"),
            {"group_by_resource": 1},
            "exporters.export_xliff_targets_async(): argument 'group_by_resource': bool object"
            " expected; got int",
        ),
        (
            exporters.export_xliff_from_json,
            (5, "out.xlf"),
            {},
            "exporters.export_xliff_from_json(): argument 'source_json': str or os.PathLike"
            " object expected; got int",
        ),
        (
            exporters.regen_po,
            ("DOC", "in.po", "out.po"),
            {"target_locale": 3},
            "exporters.regen_po(): argument 'target_locale': str or None object expected; got int",
        ),
        (
            exporters.regen_docx_async,
            ("DOC", "in.docx", "out.docx"),
            {"target_locale": 3},
            "exporters.regen_docx_async(): argument 'target_locale': str or None object expected;"
            " got int",
        ),
        (
            exporters.export_tmx_from_json,
            ("in.json", "out.tmx"),
            {"resolve_placeholders": 1},
            "exporters.export_tmx_from_json(): argument 'resolve_placeholders': bool object"
            " expected; got int",
        ),
    ],
)
def test_paths_and_options_are_checked_at_the_call(tmp_path, call, arguments, keywords, message):
    document = BaseStructure("en", "de", {})
    given = [document if value == "DOC" else value for value in arguments]
    given = [tmp_path / value if isinstance(value, str) else value for value in given]
    with pytest.raises(TypeError) as raised:
        call(*given, **keywords)
    assert str(raised.value) == message
    assert not list(tmp_path.iterdir())
