"""Awaitable twins of the write functions: the call checks the arguments, the first run of
the awaitable loads the exporter package and awaits the exporter's asynchronous function."""

# ruff: noqa: F822 -- the write functions are made from the rows of pavix._operations

import os
from typing import Any  # noqa: F401 -- read by the generated functions' annotations

from pavix import _api, _operations
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._awaitables import (  # noqa: F401 -- used by the generated functions
    coroutine_function,
    deferred,
)
from pavix.parse.write._office_types import ANNOTATIONS as _OFFICE_ANNOTATIONS
from pavix.parse.write._office_types import (  # noqa: F401 -- in the Office rows' annotations
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
)

__all__ = [
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "tmx",
    "xliff",
    "xlsx",
]

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]
_EXPORTERS = "pavix.exporters"


# One function per row of pavix._operations.WRITERS.
_api.writer_functions(
    globals(), _operations.WRITERS, awaitable=True, office_annotations=_OFFICE_ANNOTATIONS
)
