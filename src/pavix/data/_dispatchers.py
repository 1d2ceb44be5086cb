"""Per-document dispatchers behind ``document.export`` and ``document.regen``.

Each method checks its arguments, then forwards to the write or regeneration function of
the same name with the bound document first.
"""

import importlib

from pavix.pavixcore import records as _records

_expect = _records.expect
_DOCUMENT_TYPES = (
    "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
)
_OFFICE_OPTIONS = "pavix.office.options.OfficeExportOptions or None"


def _flags(**values):
    for value in values.values():
        _expect(value, bool, "bool")


def _texts(**values):
    for value in values.values():
        _expect(value, str, "str")


def _locale(value):
    _expect(value, (str, type(None)), "str or None")


def _office_options(value):
    if value is not None:
        options_cls = importlib.import_module("pavix.office.options").OfficeExportOptions
        _expect(value, options_cls, _OFFICE_OPTIONS)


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

    def __init__(self, document):
        _bind(ExportProxy, self, document)

    def _write(self, name, *args, **kwargs):
        writer = importlib.import_module("pavix.parse.write")
        return getattr(writer, name)(self._document, *args, **kwargs)

    def csv(self, filepath, *, header_style="generic", write_header=True, source_column_name="",
            target_column_name="", include_id=True, include_status=True, include_comment=True,
            include_target=True, column_order=(), resolve_placeholders=True):
        return self._tabular("csv", filepath, header_style, write_header, source_column_name,
                             target_column_name, include_id, include_status, include_comment,
                             include_target, column_order, resolve_placeholders)

    def xlsx(self, filepath, *, header_style="generic", write_header=True, source_column_name="",
             target_column_name="", include_id=True, include_status=True, include_comment=True,
             include_target=True, column_order=(), resolve_placeholders=True):
        return self._tabular("xlsx", filepath, header_style, write_header, source_column_name,
                             target_column_name, include_id, include_status, include_comment,
                             include_target, column_order, resolve_placeholders)

    def _tabular(self, name, filepath, header_style, write_header, source_column_name,
                 target_column_name, include_id, include_status, include_comment, include_target,
                 column_order, resolve_placeholders):
        _texts(header_style=header_style, source_column_name=source_column_name,
               target_column_name=target_column_name)
        _flags(write_header=write_header, include_id=include_id, include_status=include_status,
               include_comment=include_comment, include_target=include_target,
               resolve_placeholders=resolve_placeholders)
        _expect(column_order, tuple, "tuple")
        return self._write(
            name, filepath, header_style=header_style, write_header=write_header,
            source_column_name=source_column_name, target_column_name=target_column_name,
            include_id=include_id, include_status=include_status,
            include_comment=include_comment, include_target=include_target,
            column_order=column_order, resolve_placeholders=resolve_placeholders)

    def docx(self, filepath, source_docx=None, *, target_locale=None, options=None,
             resolve_placeholders=True):
        return self._office("docx", filepath, source_docx, target_locale, options,
                            resolve_placeholders)

    def pptx(self, filepath, source_pptx=None, *, target_locale=None, options=None,
             resolve_placeholders=True):
        return self._office("pptx", filepath, source_pptx, target_locale, options,
                            resolve_placeholders)

    def _office(self, name, filepath, source, target_locale, options, resolve_placeholders):
        _locale(target_locale)
        _office_options(options)
        _flags(resolve_placeholders=resolve_placeholders)
        return self._write(name, filepath, source, target_locale=target_locale, options=options,
                           resolve_placeholders=resolve_placeholders)

    def html(self, filepath, source_html=None, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        return self._write("html", filepath, source_html,
                           resolve_placeholders=resolve_placeholders)

    def idml(self, filepath, source_idml, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        return self._write("idml", filepath, source_idml,
                           resolve_placeholders=resolve_placeholders)

    def json(self, filepath, nested=True, *, resolve_placeholders=True):
        _flags(nested=nested, resolve_placeholders=resolve_placeholders)
        return self._write("json", filepath, nested, resolve_placeholders=resolve_placeholders)

    def json_i18n(self, filepath, nested=True, *, resolve_placeholders=True):
        _flags(nested=nested, resolve_placeholders=resolve_placeholders)
        return self._write("json_i18n", filepath, nested,
                           resolve_placeholders=resolve_placeholders)

    def pavix(self, filepath, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        return self._write("pavix", filepath, resolve_placeholders=resolve_placeholders)

    def po(self, filepath, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        return self._write("po", filepath, resolve_placeholders=resolve_placeholders)

    def tmx(self, filepath, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        if resolve_placeholders and self._native_export(filepath, "tmx", False) is not None:
            return None
        self._write("tmx", filepath, resolve_placeholders=resolve_placeholders)
        return None

    def xliff(self, filepath, *, group_by_resource=False, resolve_placeholders=True):
        _flags(group_by_resource=group_by_resource, resolve_placeholders=resolve_placeholders)
        if resolve_placeholders and (
            self._native_export(filepath, "xliff", group_by_resource) is not None
        ):
            return None
        self._write("xliff", filepath, group_by_resource=group_by_resource,
                    resolve_placeholders=resolve_placeholders)
        return None

    def _native_export(self, filepath, output_format, group_by_resource):
        """Offers the document to the native writer; none when it declines."""
        interchange = importlib.import_module("pavix.parsers.interchange")
        base, _ = _document_classes()
        if type(self._document) is base:
            attempt = interchange.try_native_base_export
        else:
            attempt = interchange.try_native_interchange_export
        if group_by_resource:
            return attempt(self._document, filepath, output_format,
                           group_by_resource=group_by_resource)
        return attempt(self._document, filepath, output_format)


class RegenProxy:
    """Rewrites an original file with the bound document's translations, one format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document):
        _bind(RegenProxy, self, document)

    def _regen(self, name, original_filepath, output_path, **kwargs):
        regen = importlib.import_module("pavix.parse.write.regen")
        return getattr(regen, name)(self._document, original_filepath, output_path, **kwargs)

    def csv(self, original_filepath, output_path, *, target_locale=None, source_locale="",
            header_mode="auto", include_header_as_data=False, source_column="auto",
            target_column="auto", target_columns=None, id_column="auto", status_column="auto",
            comment_column="auto", preserve_extra_columns=True, strict_language_headers=True,
            resolve_placeholders=True):
        options = dict(
            target_locale=target_locale, source_locale=source_locale, header_mode=header_mode,
            include_header_as_data=include_header_as_data, source_column=source_column,
            target_column=target_column, target_columns=target_columns, id_column=id_column,
            status_column=status_column, comment_column=comment_column,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
            resolve_placeholders=resolve_placeholders)
        _check_tabular_regen(options)
        return self._regen("csv", original_filepath, output_path, **options)

    def xlsx(self, original_filepath, output_path, *, target_locale=None, source_locale="",
             header_mode="auto", include_header_as_data=False, source_column="auto",
             target_column="auto", target_columns=None, id_column="auto", status_column="auto",
             comment_column="auto", sheet_name="", sheet_index=0, preserve_extra_columns=True,
             strict_language_headers=True, resolve_placeholders=True):
        options = dict(
            target_locale=target_locale, source_locale=source_locale, header_mode=header_mode,
            include_header_as_data=include_header_as_data, source_column=source_column,
            target_column=target_column, target_columns=target_columns, id_column=id_column,
            status_column=status_column, comment_column=comment_column, sheet_name=sheet_name,
            sheet_index=sheet_index, preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
            resolve_placeholders=resolve_placeholders)
        _check_tabular_regen(options)
        _texts(sheet_name=sheet_name)
        _expect(sheet_index, int, "int")
        return self._regen("xlsx", original_filepath, output_path, **options)

    def xliff(self, original_filepath, output_path, *, target_locale=None,
              resolve_placeholders=True):
        return self._localised("xliff", original_filepath, output_path, target_locale,
                               resolve_placeholders)

    def tmx(self, original_filepath, output_path, *, target_locale=None,
            resolve_placeholders=True):
        return self._localised("tmx", original_filepath, output_path, target_locale,
                               resolve_placeholders)

    def po(self, original_filepath, output_path, *, target_locale=None,
           resolve_placeholders=True):
        return self._localised("po", original_filepath, output_path, target_locale,
                               resolve_placeholders)

    def docx(self, original_filepath, output_path, *, target_locale=None,
             resolve_placeholders=True):
        return self._localised("docx", original_filepath, output_path, target_locale,
                               resolve_placeholders)

    def _localised(self, name, original_filepath, output_path, target_locale,
                   resolve_placeholders):
        _locale(target_locale)
        _flags(resolve_placeholders=resolve_placeholders)
        return self._regen(name, original_filepath, output_path, target_locale=target_locale,
                           resolve_placeholders=resolve_placeholders)

    def json(self, original_filepath, output_path, *, target_locale=None, indent=2,
             resolve_placeholders=True):
        return self._json("json", original_filepath, output_path, target_locale, indent,
                          resolve_placeholders)

    def json_i18n(self, original_filepath, output_path, *, target_locale=None, indent=2,
                  resolve_placeholders=True):
        return self._json("json_i18n", original_filepath, output_path, target_locale, indent,
                          resolve_placeholders)

    def _json(self, name, original_filepath, output_path, target_locale, indent,
              resolve_placeholders):
        _locale(target_locale)
        _expect(indent, int, "int")
        _flags(resolve_placeholders=resolve_placeholders)
        return self._regen(name, original_filepath, output_path, target_locale=target_locale,
                           indent=indent, resolve_placeholders=resolve_placeholders)

    def html(self, original_filepath, output_path, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        return self._regen("html", original_filepath, output_path,
                           resolve_placeholders=resolve_placeholders)

    def idml(self, original_filepath, output_path, *, resolve_placeholders=True):
        _flags(resolve_placeholders=resolve_placeholders)
        return self._regen("idml", original_filepath, output_path,
                           resolve_placeholders=resolve_placeholders)

    def pptx(self, original_filepath, output_path, *, target_locale=None, options=None,
             resolve_placeholders=True):
        _locale(target_locale)
        _office_options(options)
        _flags(resolve_placeholders=resolve_placeholders)
        return self._regen("pptx", original_filepath, output_path, target_locale=target_locale,
                           options=options, resolve_placeholders=resolve_placeholders)


def _check_tabular_regen(options):
    _locale(options["target_locale"])
    _texts(**{name: options[name] for name in (
        "source_locale", "header_mode", "source_column", "target_column", "id_column",
        "status_column", "comment_column")})
    _flags(**{name: options[name] for name in (
        "include_header_as_data", "preserve_extra_columns", "strict_language_headers",
        "resolve_placeholders")})
    _expect(options["target_columns"], (dict, type(None)), "dict or None")


ExportProxy.__module__ = RegenProxy.__module__ = "pavix.data.structure"
