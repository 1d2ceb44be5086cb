"""The DOCX exporter: the office package rewriter reached through the export functions."""

# ruff: noqa: F822 -- the export functions are made from the DOCX row of pavix._operations

from __future__ import annotations

import os  # noqa: F401 -- in the rows' annotations
from typing import Any  # noqa: F401 -- in the rows' annotations

from pavix import _api, _operations
from pavix._formats._shared.office.backend import _forward_export  # noqa: F401 -- in the rows' bodies
from pavix._formats._shared.office.signature_types import (  # noqa: F401 -- in the annotations
    BaseStructure,
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
    StreamingStructure,
    export_annotations,
)
from pavix._formats._shared.public_home import public_home

__all__ = ["export_docx", "export_docx_async"]

_api.office_export_functions(
    globals(),
    [row for row in _operations.OFFICE_WRITERS if row["name"] == "docx"],
    "return {await}_forward_export({exporter!r}, locals())",
    facade=False,
    returns="OfficeExportResult",
    annotations=export_annotations("docx"),
)

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.docx", *(globals()[name] for name in __all__))
