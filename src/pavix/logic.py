"""The document facade ``Pavix``: one in-memory document with keyed access, navigation,
filtering, parsing from any input format and output chosen by the path's suffix.

The facade holds the caller's ``BaseStructure`` by reference and never copies it, so its
caches (the unit order, the positions and the match indexes) are compared with the document
before every use and rebuilt when the order of the units has changed.
"""

import os
from collections.abc import Callable, Iterator, Sequence
from pathlib import Path

# The match-text helpers belong to the facade's module; they are written beside the mixin.
from pavix import _checking, _operation_records
from pavix._formats._shared import outputs as _outputs
from pavix._matching.document import (  # noqa: F401 -- re-exported under the facade's module
    _canonical_match_text,
    _context_text,
    _MatchingMixin,
    _normalize_canonical_text,
    _normalize_text,
    _reformed_translation,
    _tags_signature,
    _tokens,
)
from pavix._reading.projection import ProjectionOptions
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix._types.match import MatchResult
from pavix.data.structure import BaseStructure, Data, RegenProxy, TargetData
from pavix.pavixcore import io as _native_io
from pavix.pavixcore import logic as _native
from pavix.pavixcore import records as _records

__all__ = ["MatchResult", "Pavix"]

# Suffix of the temporary payload of parse_bytes per detected format (by its text value).
# The formats Pavix.parse_bytes reads.
_BYTE_FORMATS = frozenset(
    (
        "pavix",
        "pavix_json",
        "tmx",
        "xliff",
        "csv",
        "xlsx",
        "docx",
        "pptx",
        "html",
        "po",
        "json_i18n",
        "idml",
    )
)


# Every suffix Pavix.output has a writer for; ".json" is the document dump (or JSON i18n).
def _facade(result):
    if not isinstance(result, Pavix):
        _records.expect(result, Pavix, "pavix.logic.Pavix")
    return result


def _run_jsonl(filepath, output, context, options):
    """``Pavix.to_json`` and ``to_jsonl`` once their rows have checked the paths: the stream
    written on an event loop of its own, by the stream writer, which checks the options."""
    # Lazy: the facade loads the event loop runner at its first use.
    from pavix._coroutines.own_loop import run_on_own_loop

    return run_on_own_loop(_jsonl_of_options(filepath, output, context, options))


def _jsonl_of_options(filepath, output, context, options):
    """``Pavix.to_json_async`` once its row has checked the paths: the awaitable of the stream
    writer, which checks the options."""
    # The stream writer loads the event loop: the call loads it, not the import.
    from pavix._formats.jsonl.writer import write_pavix_json_stream

    return write_pavix_json_stream(filepath, output, context, **options)


def _jsonl_stream(filepath, output, context, **projection):
    """``Pavix.to_jsonl_async`` once its row has checked every argument: the awaitable of the
    stream writer, handed the projection options as their record."""
    # Lazy: the stream writer loads with its first use.
    from pavix._formats.jsonl import writer as jsonl_writer

    options = ProjectionOptions(**projection)
    return jsonl_writer._write_checked_by_caller(filepath, output, context, options)


# The paths of the facade's calls, checked as ``pavix.parse.file`` checks its own.
_PATHS = ("filepath", "output")


def _facade_checks(parameters):
    """The checks of a facade reader's or writer's ``parameters`` (its record's): a refused
    path names the call, as ``pavix.parse.file`` names it; the other arguments' refusals are
    those the importers and writers have always given, which name no argument. A var-keyword
    parameter is handed on unchecked, to a callee that checks it."""
    return tuple(
        parameter
        if parameter.name in _PATHS
        else parameter._replace(
            check=(kind, f"{expected} object expected; got {{type}}", accepted),
        )
        for parameter in parameters
        for kind, expected, accepted in (parameter.check,)
    )


_checks = _checking.checkers(
    [
        (name, "", "", _facade_checks(parameters))
        for name, parameters in _operation_records.FACADE.items()
    ],
    prefix="Pavix.",
)


def _read_path(cls, *, filepath, **projection):
    """``Pavix.parse`` once its row has checked every argument: the file is read as
    ``pavix.parse.file`` reads it, by the function below it, which checks nothing again."""
    # Lazy: the import pipeline loads with the first read.
    from pavix.importers._dispatch import _import_file_with

    document = _import_file_with(filepath=filepath, projection=ProjectionOptions(**projection))
    return _facade(cls(document))


def _read_bytes(cls, *, data, **projection):
    """``Pavix.parse_bytes`` once its row has checked every argument: the buffer is read by
    the unchecked import of its detected format, with the defaults of that format's row."""
    # Lazy: the import pipeline loads with the first read.
    from pavix.format_detection import detect_format_from_bytes
    from pavix.importers._dispatch import _format_reading

    detected = detect_format_from_bytes(data)
    name = str(detected)
    if name not in _BYTE_FORMATS:
        raise make_error(ErrorCode.unsupported_input_format, detected)
    reading = _format_reading(detected.name)
    read, defaults = reading.functions["import"], reading.defaults["import"]
    import tempfile  # lazy: only a read of bytes needs a scratch file

    from pavix._output.atomic import (
        reopenable_path,  # lazy: only a read of bytes needs a scratch file
    )

    with tempfile.TemporaryFile() as payload:
        payload.write(data)
        payload.flush()
        path = reopenable_path(payload)
        document = read(filepath=path, **defaults, projection=ProjectionOptions(**projection))
    extensions = document.extensions
    for key in [key for key, value in extensions.items() if value == path]:
        del extensions[key]
    return _facade(cls(document))


class Pavix(_MatchingMixin):
    """A facade over one ``BaseStructure``, held by reference."""

    def __init__(self, document: BaseStructure) -> None:
        self.document = document
        self._ids = None
        self._positions = None
        self._source_index = None
        self._normalized_sources = None
        self._token_index = None
        self._match_source_snapshot = None

    @property
    def document(self) -> BaseStructure:
        return self._document

    @document.setter
    def document(self, document: BaseStructure) -> None:
        _records.expect(document, BaseStructure, "pavix.data.structure.BaseStructure")
        self._document = document

    @classmethod
    def from_document(cls, document: BaseStructure) -> "Pavix":
        """A facade built through ``cls`` over ``document``."""
        return _facade(cls(document))

    def _write_by_suffix(self, filepath, resolve_placeholders):
        """``output`` once its row has checked its arguments: the writing body of the
        suffix, unchecked, with the document's source file where the writer takes one."""
        path = Path(filepath)
        suffix = path.suffix.lower()
        if suffix not in _operation_records.OUTPUT_SUFFIXES:
            shown = repr(suffix) if suffix else "no suffix"
            raise make_error(
                ErrorCode.no_writer_supported_suffixes_are,
                shown,
                str(path),
                ", ".join(sorted(_operation_records.OUTPUT_SUFFIXES)),
            )
        # Lazy: the atomic output loads with the first write.
        from pavix._output.atomic import _make_parent_directory

        _make_parent_directory(path.parent)
        if suffix == ".json" and self._extension("input_format") != "json_i18n":
            self._write_document_json(path, resolve_placeholders=resolve_placeholders)
            return
        _outputs.write_by_suffix(self.document, path, suffix, resolve_placeholders, self._source_of)

    def _source_of(self, name, required):
        """The source document the writer's parameter ``name`` takes: the document extension
        "source_file" when it is a non-empty text, else the extension ``name``; a writer that
        cannot write without one (``required``) is refused before it runs."""
        source = self._source_extension(name)
        if required and not source:
            raise make_error(ErrorCode.idml_source_missing)
        return source

    def _extension(self, key):
        value = self.document.extensions.get(key)
        _records.expect(value, (str, type(None)), "str or None")
        return value

    def _source_extension(self, fallback):
        """The document extension "source_file" when it is a non-empty text, else ``fallback``."""
        source = self._extension("source_file")
        return source if source else self._extension(fallback)

    @property
    def regen(self) -> RegenProxy:
        return self.document.regen

    def _write_document_json(self, path, *, resolve_placeholders):
        """Writes the JSON document dump of the document to ``path`` through the atomic
        output, one unit at a time."""
        # Lazy: the atomic output loads with the first write.
        from pavix._output.atomic import atomic_output_path
        from pavix._output.output_failures import failures_naming

        with (
            failures_naming(path),
            atomic_output_path(path, "w", encoding="utf-8", newline="\n") as stream,
        ):
            _native_io.write_document_dump(self.document, stream, resolve_placeholders)

    def unit(self, unit_id: str) -> Data:
        """The unit stored under ``unit_id``; KeyError when there is none."""
        return self.document.data[unit_id]

    def target(self, unit_id: str, locale: str) -> TargetData | None:
        """The unit's target for ``locale``, or None. A bilingual reader keeps a unit's
        translation in its single ``target``: that is the target of the document's own target
        locale when ``targets`` holds none for it."""
        unit = self.document.data[unit_id]
        found = unit.targets.get(locale)
        if found is not None or unit.target is None:
            return found
        if locale != self.document.target_locale or unit.targets:
            return None
        return TargetData(text=unit.target, status=unit.status)

    def targets(self, unit_id: str) -> dict[str, TargetData]:
        """A new map of the unit's targets by locale (the targets themselves are shared)."""
        return dict(self.document.data[unit_id].targets)

    def all(self) -> Iterator[tuple[str, Data]]:
        """The (unit id, unit) pairs of the document in order, read live."""
        return _native.unit_items(self.document.data, False)

    def ids(self) -> list[str]:
        """A new list of the unit ids in document order."""
        return list(self._ordered_ids())

    def previous(self, unit_id: str) -> tuple[str, Data] | None:
        """The (id, unit) pair before ``unit_id``, or None."""
        positions = self._unit_positions()
        ids = self._ordered_ids()
        position = positions.get(unit_id)
        if position is None or position == 0:
            return None
        previous_id = ids[position - 1]
        return previous_id, self.document.data[previous_id]

    def next(self, unit_id: str) -> tuple[str, Data] | None:
        """The (id, unit) pair after ``unit_id``, or None."""
        positions = self._unit_positions()
        ids = self._ordered_ids()
        position = positions.get(unit_id)
        if position is None or position + 1 >= len(ids):
            return None
        next_id = ids[position + 1]
        return next_id, self.document.data[next_id]

    def plurals(self) -> Iterator[tuple[str, Data]]:
        """The (unit id, unit) pairs of the units with plural information, in order."""
        return _native.unit_items(self.document.data, True)

    def filter(self, predicate: Callable[[str, Data], bool]) -> list[str]:
        """The ids, in order, of the units for which ``predicate(unit_id, unit)`` is True."""
        return _native.filter_ids(self.document.data, predicate)

    def where(self, key_path: str, value: object) -> list[str]:
        """The ids, in order, of the units in which the dotted ``key_path`` reaches a value
        whose text form is that of ``value``."""
        return _native.where_ids(self.document.data, key_path, value)

    def _ordered_ids(self):
        if not self._ordered_ids_are_current():
            self._invalidate_match_indexes()
            self._ids = _native.unit_ids(self.document.data)
            self._positions = None
        return self._ids

    def _unit_positions(self):
        ids = self._ordered_ids()
        if self._positions is None:
            self._positions = {unit_id: index for index, unit_id in enumerate(ids)}
        return self._positions

    def _ordered_ids_are_current(self):
        return _native.ids_are_current(self._ids, self.document.data)

    def _invalidate_match_indexes(self):
        self._source_index = None
        self._normalized_sources = None
        self._token_index = None
        self._match_source_snapshot = None
        self._reset_match_indexes()

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     {**row, "body": made.checked_by_name(row, body, first="cls")}
    #     for row, body in zip(
    #         _operations.FACADE_READERS, ("_read_path", "_read_bytes"), strict=True
    #     )
    # ]
    @classmethod
    def parse(
        cls,
        filepath: str | os.PathLike[str],
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> "Pavix":
        """Reads ``filepath`` in its detected format into a new facade."""
        (
            filepath,
            include_tags,
            tag_syntax,
            unsupported_tags,
            runtime_placeholders,
            inline_placeholders,
            placeholder_syntaxes,
        ) = _checks.parse(
            filepath=filepath,
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        )
        return _read_path(
            cls,
            filepath=filepath,
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        )

    @classmethod
    def parse_bytes(
        cls,
        data: bytes,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> "Pavix":
        """Reads a byte buffer in its detected format into a new facade.

        The buffer is stored in an unnamed temporary file (gone when the call ends, or the
        process) and read by the reader of the detected format, so a buffer is never
        re-detected by a file name. The document keeps no reference to that file: a path that
        opened it would open another file later.
        """
        (
            data,
            include_tags,
            tag_syntax,
            unsupported_tags,
            runtime_placeholders,
            inline_placeholders,
            placeholder_syntaxes,
        ) = _checks.parse_bytes(
            data=data,
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        )
        return _read_bytes(
            cls,
            data=data,
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        )

    # End of the functions made from the rows.

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     *(
    #         {
    #             **row,
    #             "body": made.checked_by_name(
    #                 row, _JSONL_BODIES[row["name"]], awaited=row["asynchronous"]
    #             ),
    #         }
    #         for row in _operations.FACADE_JSONL
    #     ),
    #     {
    #         **_operations.FACADE_OUTPUT,
    #         "body": made.checked_by_name(_operations.FACADE_OUTPUT, "self._write_by_suffix"),
    #     },
    # ]
    @classmethod
    def to_json(
        cls,
        filepath: str | os.PathLike[str],
        output: str | os.PathLike[str],
        context: object = None,
        **options: object,
    ) -> str:
        """The same as ``to_jsonl``: writes a JSONL unit stream, not the JSON document dump."""
        (
            filepath,
            output,
            context,
        ) = _checks.to_json(filepath=filepath, output=output, context=context)
        return _run_jsonl(filepath=filepath, output=output, context=context, options=options)

    @classmethod
    def to_jsonl(
        cls,
        filepath: str | os.PathLike[str],
        output: str | os.PathLike[str],
        context: object = None,
        **options: object,
    ) -> str:
        """Writes the units of ``filepath`` as JSONL (see ``to_jsonl_async``) on an event loop
        of its own; returns the path written."""
        (
            filepath,
            output,
            context,
        ) = _checks.to_jsonl(filepath=filepath, output=output, context=context)
        return _run_jsonl(filepath=filepath, output=output, context=context, options=options)

    @classmethod
    async def to_json_async(
        cls,
        filepath: str | os.PathLike[str],
        output: str | os.PathLike[str],
        context: object = None,
        **options: object,
    ) -> str:
        (
            filepath,
            output,
            context,
        ) = _checks.to_json_async(filepath=filepath, output=output, context=context)
        return await _jsonl_of_options(
            filepath=filepath, output=output, context=context, options=options
        )

    @classmethod
    async def to_jsonl_async(
        cls,
        filepath: str | os.PathLike[str],
        output: str | os.PathLike[str],
        context: object = None,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: Sequence[str] | None = None,
    ) -> str:
        """Writes one JSON object per unit of ``filepath`` to ``output`` (a file with a suffix,
        or a directory that gets "<input stem>.jsonl"); resolves to the path written."""
        (
            filepath,
            output,
            context,
            include_tags,
            tag_syntax,
            unsupported_tags,
            runtime_placeholders,
            inline_placeholders,
            placeholder_syntaxes,
        ) = _checks.to_jsonl_async(
            filepath=filepath,
            output=output,
            context=context,
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        )
        return await _jsonl_stream(
            filepath=filepath,
            output=output,
            context=context,
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        )

    def output(
        self, filepath: str | os.PathLike[str], *, resolve_placeholders: bool = True
    ) -> None:
        """Writes the document to ``filepath`` in the format its lower-cased suffix names;
        the JSON document dump for ".json" (unless the document came from JSON i18n); a
        suffix no writer owns is refused before anything is created."""
        (
            filepath,
            resolve_placeholders,
        ) = _checks.output(filepath=filepath, resolve_placeholders=resolve_placeholders)
        return self._write_by_suffix(filepath=filepath, resolve_placeholders=resolve_placeholders)

    # End of the functions made from the rows.


def _values_at_path(value, path):
    """The text forms of every value that ``path`` (a list of steps) reaches in ``value``;
    lists are walked element by element with the whole path, maps by key, records by field."""
    return _native.values_at_path(value, path)


# The body each JSONL form calls once its row has checked its arguments.
_JSONL_BODIES = {
    "to_json": "_run_jsonl",
    "to_jsonl": "_run_jsonl",
    "to_json_async": "_jsonl_of_options",
    "to_jsonl_async": "_jsonl_stream",
}

# The matching operations are written in their own room; named as the facade's, so the
# interpreter's refusal of an argument names the call the caller made ("Pavix.match()").
for _member in ("fuzzy_find", "match"):
    vars(_MatchingMixin)[_member].__qualname__ = f"Pavix.{_member}"
del _member
