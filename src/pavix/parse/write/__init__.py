"""Writing documents: one function per output format.

Each function checks its arguments and hands them unchanged to the exporter of its format;
the exporter package is loaded by the first call, not by loading this module.
"""

# ruff: noqa: F822 -- the write functions are made from the rows of pavix._operations

import importlib
import os
from typing import Any

from pavix import _api, _operations
from pavix._writing.arguments import checked_call as _checked_call
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write import async_, regen
from pavix.parse.write._office_types import ANNOTATIONS as _OFFICE_ANNOTATIONS
from pavix.parse.write._office_types import (  # noqa: F401 -- in the Office rows' annotations
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
)

__all__ = [
    "async_",
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "regen",
    "tmx",
    "xliff",
    "xlsx",
]

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]


def _call(name: str, arguments: dict[str, Any], call: str | None = None) -> Any:
    positional, keywords = _checked_call(arguments, call)
    exporter = getattr(importlib.import_module("pavix.exporters"), name)
    return exporter(*positional, **keywords)


# One function per row of pavix._operations.WRITERS.
_api.writer_functions(
    globals(), _operations.WRITERS, awaitable=False, office_annotations=_OFFICE_ANNOTATIONS
)
