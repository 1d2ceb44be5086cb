"""How the formats read through a reader object of their own (CSV, XLSX, HTML, IDML and JSON
i18n) come into documents, and how DOCX and PPTX are read through the office facade.

Each format has the three operations of every import, built on one of three patterns: the
eager import collects the reader's units; the stream reads the first unit before it takes
the reader's metadata, so the document knows what the reader settled on opening the file;
the asynchronous import hands the reader's extraction to a bridge. The readers and the
facade are loaded when first used.
"""

from __future__ import annotations

from pavix._reading import options as _options
from pavix._reading.assembly import _collect_items, _prime_items, _streaming_structure
from pavix._reading.input_failures import names_input
from pavix._reading.projection import ProjectionOptions
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import BaseStructure, Data, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Callable
    from typing import Any

    # What builds a document from a reader and its collected units.
    Builder = Callable[[Any, dict[str, Data]], BaseStructure]


class Reader:
    """One format's reader: what imports its class (at each first use of the class in a
    call, so the format's reader module loads with the format's first read, and a class
    that a test puts in place of the module's is the one used), the format's name when the
    reader is missing, what builds its document, the bar of an eager import, and whether the
    reader builds its units natively in batches."""

    def __init__(
        self,
        load: Callable[[], Any],
        format_name: str,
        build: Builder,
        desc: str,
        native: bool,
    ) -> None:
        self.load, self.format_name = load, format_name
        self.build, self.desc, self.native = build, desc, native

    def open_checked_by_caller(self, *arguments: Any) -> Any:
        """The reader on ``arguments`` a public function has checked: it checks none again."""
        return reader_class(self.load, self.format_name)._checked_by_caller(*arguments)


def reader_class(load: Callable[[], Any], format_name: str) -> Any:
    """The reader class ``load`` imports; a reader this build does not hold yet (its module,
    or a module of the package it imports, is missing) fails naming its format."""
    try:
        return load()
    except ImportError as error:
        # A missing library that an existing reader needs is that reader's own error.
        if not (error.name or "").startswith("pavix."):
            raise
        raise make_error(ErrorCode.import_not_available_its_reader_not, format_name) from None


def _eager(
    reader: Any, desc: str, progress: bool, build: Builder, projection: ProjectionOptions
) -> BaseStructure:
    return build(reader, _collect_items(reader._extract_with(projection), desc, progress))


def _eager_native(
    reader: Any, desc: str, progress: bool, build: Builder, projection: ProjectionOptions
) -> BaseStructure:
    """The document of a reader that reads, projects and builds its units natively in
    batches (``materialize``), under a bar ``desc`` with ``progress``."""
    with _options._ShownProgress(desc, progress) as bar:
        data = reader.materialize(projection, bar)
    return build(reader, data)


def _stream(reader: Any, build: Builder, projection: ProjectionOptions) -> StreamingStructure:
    items = _prime_items(reader._extract_with(projection))
    return _streaming_structure(build(reader, {}), items)


def read_checked_by_caller(
    reader: Reader,
    form: str,
    arguments: tuple[Any, ...],
    progress: bool,
    projection: ProjectionOptions,
) -> Any:
    """The ``form`` of reading through ``reader`` for a function that has checked its
    arguments: the reader is made on the positional ``arguments`` without checking them
    again, then runs as the form asks."""
    return run(reader, form, reader.open_checked_by_caller(*arguments), progress, projection)


def run(
    reader: Reader, form: str, opened: Any, progress: bool, projection: ProjectionOptions
) -> Any:
    """The ``form`` of reading through ``opened``, a reader of ``reader`` made on checked
    arguments: the eager import under its bar with ``progress``, the stream or the
    asynchronous import."""
    if form == "async":
        return opened._extract_async_with(projection)
    if form == "stream":
        return _stream(opened, reader.build, projection)
    eager = _eager_native if reader.native else _eager
    return eager(opened, reader.desc, progress, reader.build, projection)


@names_input("filepath")
def read_office(
    name: str,
    form: str,
    /,
    *,
    filepath: Any,
    source_locale: str,
    target_locale: str | None,
    options: Any,
    progress: bool = False,
    projection: ProjectionOptions,
) -> Any:
    """The ``form`` of reading the Office format ``name`` (DOCX, PPTX) for a function that has
    checked its arguments: the office facade's reading of that form, which checks none of them
    again; a failure names the file. An asynchronous import takes no progress switch."""
    # The office facade is heavy; it is loaded by the first DOCX or PPTX operation.
    from pavix._formats._shared.office import backend

    return backend.read_checked_by_caller(
        name, form, filepath, source_locale, target_locale, options, progress, projection
    )
