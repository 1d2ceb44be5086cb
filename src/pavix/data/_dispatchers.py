"""Per-document dispatchers behind ``document.export`` and ``document.regen``.

Each method calls the function of its name in ``pavix._writing.document_outputs`` with the
bound document and every argument by name, which checks them and calls the format's writing
or regeneration body; that module is imported by the first method called, so loading the model
loads no writer. The methods are made from the rows of ``pavix._operations`` that make those
functions.
"""

import os

from pavix import _operations
from pavix._reporting.table import ErrorCode, make_error
from pavix.pavixcore import records as _records

_DOCUMENT_TYPES = (
    "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
)

_Path = str | os.PathLike[str]


def _outputs():
    from pavix._writing import document_outputs

    return document_outputs


def _document_classes():
    from pavix.data.structure import BaseStructure, StreamingStructure

    return BaseStructure, StreamingStructure


def _refuse_subclass(cls, **kwargs):
    # Refused at class creation: a derived class could otherwise replace __init__ and
    # skip the document check.
    raise make_error(ErrorCode.final_cannot_subclassed, cls.__base__.__name__)


def _bind(proxy_cls, obj, document):
    if type(obj) is not proxy_cls:
        raise make_error(ErrorCode.final_cannot_subclassed, proxy_cls.__name__)
    base, streaming = _document_classes()
    if type(document) is not base and type(document) is not streaming:
        _records.expect(document, (), _DOCUMENT_TYPES)
    obj._document = document


class ExportProxy:
    """Writes the bound document in one output format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(ExportProxy, self, document)

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [_method(row["name"], row, _EXPORT_ANNOTATIONS, "export") for row in _operations.WRITERS]
    def csv(
        self,
        filepath: _Path,
        *,
        header_style: str = "generic",
        write_header: bool = True,
        source_column_name: str = "",
        target_column_name: str = "",
        include_id: bool = True,
        include_status: bool = True,
        include_comment: bool = True,
        include_target: bool = True,
        column_order: tuple[str, ...] = (),
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().export_csv(
            self._document,
            filepath=filepath,
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
            resolve_placeholders=resolve_placeholders,
        )

    def xlsx(
        self,
        filepath: _Path,
        *,
        header_style: str = "generic",
        write_header: bool = True,
        source_column_name: str = "",
        target_column_name: str = "",
        include_id: bool = True,
        include_status: bool = True,
        include_comment: bool = True,
        include_target: bool = True,
        column_order: tuple[str, ...] = (),
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().export_xlsx(
            self._document,
            filepath=filepath,
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
            resolve_placeholders=resolve_placeholders,
        )

    def tmx(self, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        return _outputs().export_tmx(
            self._document, filepath=filepath, resolve_placeholders=resolve_placeholders
        )

    def xliff(
        self, filepath: _Path, *, group_by_resource: bool = False, resolve_placeholders: bool = True
    ) -> None:
        return _outputs().export_xliff(
            self._document,
            filepath=filepath,
            group_by_resource=group_by_resource,
            resolve_placeholders=resolve_placeholders,
        )

    def html(
        self,
        filepath: _Path,
        source_html: _Path | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().export_html(
            self._document,
            filepath=filepath,
            source_html=source_html,
            resolve_placeholders=resolve_placeholders,
        )

    def po(self, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        return _outputs().export_po(
            self._document, filepath=filepath, resolve_placeholders=resolve_placeholders
        )

    def json(
        self, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
    ) -> None:
        return _outputs().export_json(
            self._document,
            filepath=filepath,
            nested=nested,
            resolve_placeholders=resolve_placeholders,
        )

    def json_i18n(
        self, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
    ) -> None:
        return _outputs().export_json_i18n(
            self._document,
            filepath=filepath,
            nested=nested,
            resolve_placeholders=resolve_placeholders,
        )

    def pavix(self, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        return _outputs().export_pavix(
            self._document, filepath=filepath, resolve_placeholders=resolve_placeholders
        )

    def idml(
        self, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        return _outputs().export_idml(
            self._document,
            filepath=filepath,
            source_idml=source_idml,
            resolve_placeholders=resolve_placeholders,
        )

    def docx(
        self,
        filepath: _Path,
        source_docx: _Path | None = None,
        *,
        target_locale: str | None = None,
        options=None,
        resolve_placeholders: bool = True,
    ):
        return _outputs().export_docx(
            self._document,
            filepath=filepath,
            source_docx=source_docx,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )

    def pptx(
        self,
        filepath: _Path,
        source_pptx: _Path | None = None,
        *,
        target_locale: str | None = None,
        options=None,
        resolve_placeholders: bool = True,
    ):
        return _outputs().export_pptx(
            self._document,
            filepath=filepath,
            source_pptx=source_pptx,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )

    # End of the functions made from the rows.


class RegenProxy:
    """Rewrites an original file with the bound document's translations, one format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(RegenProxy, self, document)

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [_method(name, row, _REGEN_ANNOTATIONS, "regen") for name, row in _REGENERATORS.items()]
    # + [
    #     _method(alias, _REGENERATORS[target], _REGEN_ANNOTATIONS, "regen")
    #     for alias, target, _doc in _operations.REGENERATOR_ALIASES
    # ]
    def po(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_po(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            resolve_placeholders=resolve_placeholders,
        )

    def xliff(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_xliff(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            resolve_placeholders=resolve_placeholders,
        )

    def tmx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_tmx(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            resolve_placeholders=resolve_placeholders,
        )

    def csv(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        source_locale: str = "",
        header_mode: str = "auto",
        include_header_as_data: bool = False,
        source_column: str = "auto",
        target_column: str = "auto",
        target_columns: dict | None = None,
        id_column: str = "auto",
        status_column: str = "auto",
        comment_column: str = "auto",
        preserve_extra_columns: bool = True,
        strict_language_headers: bool = True,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_csv(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            source_locale=source_locale,
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
            resolve_placeholders=resolve_placeholders,
        )

    def json_i18n(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        indent: int = 2,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_json_i18n(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            indent=indent,
            resolve_placeholders=resolve_placeholders,
        )

    def xlsx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        source_locale: str = "",
        header_mode: str = "auto",
        include_header_as_data: bool = False,
        source_column: str = "auto",
        target_column: str = "auto",
        target_columns: dict | None = None,
        id_column: str = "auto",
        status_column: str = "auto",
        comment_column: str = "auto",
        sheet_name: str = "",
        sheet_index: int = 0,
        preserve_extra_columns: bool = True,
        strict_language_headers: bool = True,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_xlsx(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            source_locale=source_locale,
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
            resolve_placeholders=resolve_placeholders,
        )

    def html(
        self, original_filepath: _Path, output_path: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        return _outputs().regen_html(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            resolve_placeholders=resolve_placeholders,
        )

    def idml(
        self, original_filepath: _Path, output_path: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        return _outputs().regen_idml(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            resolve_placeholders=resolve_placeholders,
        )

    def docx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ):
        return _outputs().regen_docx(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            resolve_placeholders=resolve_placeholders,
        )

    def pptx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        options=None,
        resolve_placeholders: bool = True,
    ):
        return _outputs().regen_pptx(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )

    def json(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        indent: int = 2,
        resolve_placeholders: bool = True,
    ) -> None:
        return _outputs().regen_json(
            self._document,
            original_filepath=original_filepath,
            output_path=output_path,
            target_locale=target_locale,
            indent=indent,
            resolve_placeholders=resolve_placeholders,
        )

    # End of the functions made from the rows.


# The methods are made from the rows of pavix._operations that make the write and
# regeneration functions, so each takes the parameters of its function, the instance in place
# of the document. Where a method's annotation differs from its function's, it is below.
_SELF = _operations.param("self", None)
_EXPORT_ANNOTATIONS = {
    "filepath": "_Path",
    "source_html": "_Path | None",
    "source_idml": "_Path",
    "source_docx": "_Path | None",
    "source_pptx": "_Path | None",
    "column_order": "tuple[str, ...]",
    "options": None,
}
_REGEN_ANNOTATIONS = {
    "original_filepath": "_Path",
    "output_path": "_Path",
    "target_columns": "dict | None",
    "options": None,
}


def _method(name, row, annotations, runner):
    """The method ``name`` made from ``row``: it returns what the function ``<runner>_<name>``
    of ``pavix._writing.document_outputs`` gives for the bound document and every argument by
    name; an Office method's return is not annotated, any other's is None."""
    names = [parameter[0] for parameter in (*row["parameters"][1:], *row["options"])]
    arguments = ", ".join(f"{argument}={argument}" for argument in names)
    return {
        "name": name,
        "parameters": (_SELF, *row["parameters"][1:]),
        "keywords": row["options"],
        "returns": None if row["office"] else "None",
        "doc": None,
        "body": f"return _outputs().{runner}_{name}(self._document, {arguments})",
        "annotations": annotations,
    }


_REGENERATORS = {row["name"]: row for row in _operations.REGENERATORS}

ExportProxy.__module__ = RegenProxy.__module__ = "pavix.data.structure"
