"""Regeneration: a copy of an original file with the document's translations put in.

One function per format and an awaitable twin of each, made from the format's row of
``pavix._operations.REGENERATORS``; every one checks its arguments and hands them unchanged
to the regenerator of ``pavix.exporters.regen``, loaded at first use.
"""

# ruff: noqa: F822 -- the functions are made from the rows of pavix._operations

import importlib
import os
from typing import Any

from pavix import _api, _operations
from pavix._writing.arguments import checked_call as _checked_call
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._awaitables import (  # noqa: F401 -- used by the generated functions
    coroutine_function,
    deferred,
)

__all__ = [
    "csv",
    "csv_async",
    "docx",
    "docx_async",
    "html",
    "html_async",
    "idml",
    "idml_async",
    "json",
    "json_async",
    "json_i18n",
    "json_i18n_async",
    "po",
    "po_async",
    "pptx",
    "pptx_async",
    "tmx",
    "tmx_async",
    "xliff",
    "xliff_async",
    "xlsx",
    "xlsx_async",
]

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]
_REGEN = "pavix.exporters.regen"


def _call(name: str, arguments: dict[str, Any], call: str | None = None) -> Any:
    positional, keywords = _checked_call(arguments, call)
    return getattr(importlib.import_module(_REGEN), name)(*positional, **keywords)


# One blocking and one awaitable forwarder per row of pavix._operations.REGENERATORS, and the
# second names of REGENERATOR_ALIASES.
_api.regeneration_forwarders(globals(), _operations.REGENERATORS, _operations.REGENERATOR_ALIASES)
