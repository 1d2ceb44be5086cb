"""Operations of the two document classes: row projection, target split, dispatchers.

The modules that do the work load on first use, so loading the document model stays
cheap and free of them.
"""

from pavix.data._dispatchers import ExportProxy, RegenProxy
from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, StringMode
from pavix.pavixcore import records as _records

_STRING_MODE = "union[pavix.data.interchange_types.StringMode, str]"


def _streaming_view(document, items):
    # Breaks a circle: structure imports this module.
    from pavix.data.structure import StreamingStructure

    return StreamingStructure(
        document.source_locale,
        document.target_locale,
        items,
        target_locales=document.target_locales,
        format_version=document.format_version,
        export_origin=document.export_origin,
        export_timestamp=document.export_timestamp,
        source_language=document.source_language,
        target_language=document.target_language,
        target_languages=document.target_languages,
        extensions=document.extensions,
    )


def _rows(document, source_language, target_language, domain, fields, strings):
    """The rows of ``to_dict``, its arguments checked before anything is read."""
    for value in (source_language, target_language, domain):
        _records.expect(value, str, "str")
    _records.expect(strings, (StringMode, str), _STRING_MODE)
    # Breaks a circle: the projection imports structure, which imports this.
    from pavix.data.dict_projection import (
        iter_structure_rows,
        normalize_fields,
        normalize_string_mode,
    )

    normalized_fields = normalize_fields(fields)
    normalized_strings = normalize_string_mode(strings)
    return iter_structure_rows(
        document,
        fields=normalized_fields,
        strings=normalized_strings,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
    )


def base_to_dict(
    self,
    source_language="",
    target_language="",
    domain="",
    *,
    fields=DEFAULT_DICT_FIELDS,
    strings=StringMode.SANITIZED,
):
    """Projects the document into a list of flat rows; the document is left as it is."""
    view = _streaming_view(self, self.data.items())
    return list(_rows(view, source_language, target_language, domain, fields, strings))


def streaming_to_dict(
    self,
    source_language="",
    target_language="",
    domain="",
    *,
    fields=DEFAULT_DICT_FIELDS,
    strings=StringMode.SANITIZED,
):
    """A lazy iterator over the rows; consumes and finally closes the document's items."""
    return _rows(self, source_language, target_language, domain, fields, strings)


def base_split_targets(self, target_locales=(), *, include_missing=True):
    """One single-target document per locale."""
    # Breaks a circle: targets imports structure, which imports this.
    from pavix.data.targets import split_targets

    return split_targets(self, target_locales, include_missing=include_missing)


def streaming_split_targets(self, target_locales=(), *, include_missing=True):
    """A scoped split that spools the units when entered."""
    # Breaks a circle: targets imports structure, which imports this.
    from pavix.data.targets import StreamingTargetSplit

    return StreamingTargetSplit(self, target_locales, include_missing=include_missing)


def _export(self) -> ExportProxy:
    """A new dispatcher writing this document in the format named by its method."""
    return ExportProxy(self)


def _regen(self) -> RegenProxy:
    """A new dispatcher rewriting an original file with this document's translations."""
    return RegenProxy(self)


def document_methods(to_dict, split_targets):
    return {
        "to_dict": to_dict,
        "split_targets": split_targets,
        "export": property(_export),
        "regen": property(_regen),
    }
