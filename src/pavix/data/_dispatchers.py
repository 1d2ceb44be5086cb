"""Per-document dispatchers behind ``document.export`` and ``document.regen``.

Each method checks its arguments, then forwards to the write or regeneration function of
the same name with the bound document first. The methods are made from the rows of
``pavix._operations`` that make those functions; a method's signature is all that sets it
apart: its parameters are checked by name (one rule per parameter name, below), those before
the ``*`` are passed on by position and the keyword-only ones by keyword.
"""

import importlib
import os

from pavix import _operations
from pavix.data import _services
from pavix.pavixcore import records as _records

_expect = _records.expect
_DOCUMENT_TYPES = (
    "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
)
_OFFICE_OPTIONS = "pavix.office.options.OfficeExportOptions or None"

_Path = str | os.PathLike[str]


def _office_options(value):
    if value is not None:
        options_cls = _services.service("office_export_options")
        _expect(value, options_cls, _OFFICE_OPTIONS)


def _rule(accepted, shown):
    return lambda value: _expect(value, accepted, shown)


_FLAG = _rule(bool, "bool")
_TEXT = _rule(str, "str")
_LOCALE = _rule((str, type(None)), "str or None")

# The check of every parameter that is not a path, by name.
_CHECKS = {
    "nested": _FLAG,
    "group_by_resource": _FLAG,
    "resolve_placeholders": _FLAG,
    "write_header": _FLAG,
    "include_id": _FLAG,
    "include_status": _FLAG,
    "include_comment": _FLAG,
    "include_target": _FLAG,
    "include_header_as_data": _FLAG,
    "preserve_extra_columns": _FLAG,
    "strict_language_headers": _FLAG,
    "header_style": _TEXT,
    "source_column_name": _TEXT,
    "target_column_name": _TEXT,
    "source_locale": _TEXT,
    "header_mode": _TEXT,
    "source_column": _TEXT,
    "target_column": _TEXT,
    "id_column": _TEXT,
    "status_column": _TEXT,
    "comment_column": _TEXT,
    "sheet_name": _TEXT,
    "target_locale": _LOCALE,
    "column_order": _rule(tuple, "tuple"),
    "target_columns": _rule((dict, type(None)), "dict or None"),
    "indent": _rule(int, "int"),
    "sheet_index": _rule(int, "int"),
    "options": _office_options,
}
_PASSED_BY_POSITION = frozenset(
    {
        "document",
        "documents",
        "source_json",
        "target_tmx",
        "target_xliff",
        "filepath",
        "source_docx",
        "source_pptx",
        "source_html",
        "source_idml",
        "nested",
        "original_filepath",
        "output_path",
    }
)


def _document(value):
    base, streaming = _document_classes()
    if type(value) is not base and type(value) is not streaming:
        _expect(value, (), _DOCUMENT_TYPES)


_CHECKS["document"] = _document
_CHECKS["documents"] = _rule(dict, "dict")


def checked_call(arguments, call=None):
    """The positional and keyword arguments to pass on, from a facade's ``locals()``:
    the document, paths, sources and ``nested`` by position, the rest by keyword, each
    checked by its name first. A refused argument is named, with ``call`` (the public name
    of the function, such as "write.po") when given."""
    return _checked_call(arguments, call)


def _type_name(value):
    cls = type(value)
    return (
        cls.__qualname__ if cls.__module__ == "builtins" else f"{cls.__module__}.{cls.__qualname__}"
    )


def _refused(call, name, value, error):
    """The error of argument ``name`` of ``call`` refused with ``error``: a swapped document
    and path is the usual cause, so the message says which call and which argument."""
    if name == "document":
        return TypeError(
            f"{call}: argument 'document' must be a BaseStructure or StreamingStructure;"
            f" got {_type_name(value)}"
        )
    return type(error)(f"{call}: argument {name!r}: {error}")


def _checked_call(arguments, call=None):
    """The positional and keyword arguments to pass on, from a method's ``locals()``."""
    positional, keywords = [], {}
    for name, value in arguments.items():
        if name == "self":
            continue
        check = _CHECKS.get(name)
        if check is not None:
            if call is None:
                check(value)
            else:
                try:
                    check(value)
                except (TypeError, ValueError) as error:
                    raise _refused(call, name, value, error) from None
        if name in _PASSED_BY_POSITION:
            positional.append(value)
        else:
            keywords[name] = value
    return positional, keywords


def _document_classes():
    structure = importlib.import_module("pavix.data.structure")
    return structure.BaseStructure, structure.StreamingStructure


def _refuse_subclass(cls, **kwargs):
    # Refused at class creation: a derived class could otherwise replace __init__ and
    # skip the document check.
    raise TypeError(f"{cls.__base__.__name__} is final and cannot be subclassed")


def _bind(proxy_cls, obj, document):
    if type(obj) is not proxy_cls:
        raise TypeError(f"{proxy_cls.__name__} is final and cannot be subclassed")
    base, streaming = _document_classes()
    if type(document) is not base and type(document) is not streaming:
        _expect(document, (), _DOCUMENT_TYPES)
    obj._document = document


class ExportProxy:
    """Writes the bound document in one output format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(ExportProxy, self, document)

    def _write(self, name, arguments):
        positional, keywords = _checked_call(arguments, "document.export." + name)
        writer = _services.service("writers")
        return getattr(writer, name)(self._document, *positional, **keywords)

    def _interchange(self, name, arguments):
        """The native writer first (only for resolved placeholders), then the ordinary one."""
        positional, keywords = _checked_call(arguments, "document.export." + name)
        group_by_resource = keywords.get("group_by_resource", False)
        if keywords["resolve_placeholders"] and (
            self._native_export(arguments["filepath"], name, group_by_resource) is not None
        ):
            return
        writer = _services.service("writers")
        getattr(writer, name)(self._document, *positional, **keywords)

    def _native_export(self, filepath, output_format, group_by_resource):
        """Offers the document to the native writer; none when it declines."""
        interchange = _services.service("native_writers")
        base, _ = _document_classes()
        if type(self._document) is base:
            if self._document.extensions.get("input_format") == "po":
                # That road writes a catalogue's units with their placeholder tokens; the
                # writer keeps the PO fields as well and puts the placeholders back.
                return None
            attempt = interchange.try_native_base_export
        else:
            attempt = interchange.try_native_interchange_export
        if group_by_resource:
            return attempt(
                self._document, filepath, output_format, group_by_resource=group_by_resource
            )
        return attempt(self._document, filepath, output_format)

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     _method(
    #         row["name"],
    #         row,
    #         _EXPORT_ANNOTATIONS,
    #         "_interchange" if row["name"] in _NATIVE_FIRST else "_write",
    #     )
    #     for row in _operations.WRITERS
    # ]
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
        return self._write("csv", locals())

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
        return self._write("xlsx", locals())

    def tmx(self, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        return self._interchange("tmx", locals())

    def xliff(
        self, filepath: _Path, *, group_by_resource: bool = False, resolve_placeholders: bool = True
    ) -> None:
        return self._interchange("xliff", locals())

    def html(
        self,
        filepath: _Path,
        source_html: _Path | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        return self._write("html", locals())

    def po(self, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        return self._write("po", locals())

    def json(
        self, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
    ) -> None:
        return self._write("json", locals())

    def json_i18n(
        self, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
    ) -> None:
        return self._write("json_i18n", locals())

    def pavix(self, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        return self._write("pavix", locals())

    def idml(
        self, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        return self._write("idml", locals())

    def docx(
        self,
        filepath: _Path,
        source_docx: _Path | None = None,
        *,
        target_locale: str | None = None,
        options=None,
        resolve_placeholders: bool = True,
    ):
        return self._write("docx", locals())

    def pptx(
        self,
        filepath: _Path,
        source_pptx: _Path | None = None,
        *,
        target_locale: str | None = None,
        options=None,
        resolve_placeholders: bool = True,
    ):
        return self._write("pptx", locals())

    # End of the functions made from the rows.


class RegenProxy:
    """Rewrites an original file with the bound document's translations, one format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(RegenProxy, self, document)

    def _regen(self, name, arguments):
        positional, keywords = _checked_call(arguments, "document.regen." + name)
        regen = _services.service("regenerators")
        return getattr(regen, name)(self._document, *positional, **keywords)

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [_method(name, row, _REGEN_ANNOTATIONS, "_regen") for name, row in _REGENERATORS.items()]
    # + [
    #     _method(alias, _REGENERATORS[target], _REGEN_ANNOTATIONS, "_regen")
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
        return self._regen("po", locals())

    def xliff(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None:
        return self._regen("xliff", locals())

    def tmx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None:
        return self._regen("tmx", locals())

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
        return self._regen("csv", locals())

    def json_i18n(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        indent: int = 2,
        resolve_placeholders: bool = True,
    ) -> None:
        return self._regen("json_i18n", locals())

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
        return self._regen("xlsx", locals())

    def html(
        self, original_filepath: _Path, output_path: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        return self._regen("html", locals())

    def idml(
        self, original_filepath: _Path, output_path: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        return self._regen("idml", locals())

    def docx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ):
        return self._regen("docx", locals())

    def pptx(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        options=None,
        resolve_placeholders: bool = True,
    ):
        return self._regen("pptx", locals())

    def json(
        self,
        original_filepath: _Path,
        output_path: _Path,
        *,
        target_locale: str | None = None,
        indent: int = 2,
        resolve_placeholders: bool = True,
    ) -> None:
        return self._regen("json", locals())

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
# The formats offered to the native writer before the ordinary one.
_NATIVE_FIRST = frozenset({"tmx", "xliff"})


def _method(name, row, annotations, runner):
    """The method ``name`` made from ``row``: it returns ``self.<runner>(name, locals())``;
    an Office method's return is not annotated, any other's is None."""
    return {
        "name": name,
        "parameters": (_SELF, *row["parameters"][1:]),
        "keywords": row["options"],
        "returns": None if row["office"] else "None",
        "doc": None,
        "body": f"return self.{runner}({name!r}, locals())",
        "annotations": annotations,
    }


_REGENERATORS = {row["name"]: row for row in _operations.REGENERATORS}

ExportProxy.__module__ = RegenProxy.__module__ = "pavix.data.structure"
