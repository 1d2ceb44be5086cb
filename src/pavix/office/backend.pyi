# Written from pavix/office/backend.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.backend import export_docx as export_docx
from pavix._formats._shared.office.backend import export_docx_async as export_docx_async
from pavix._formats._shared.office.backend import export_pptx as export_pptx
from pavix._formats._shared.office.backend import export_pptx_async as export_pptx_async
from pavix._formats._shared.office.backend import import_docx as import_docx
from pavix._formats._shared.office.backend import import_docx_async as import_docx_async
from pavix._formats._shared.office.backend import import_pptx as import_pptx
from pavix._formats._shared.office.backend import import_pptx_async as import_pptx_async
from pavix._formats._shared.office.backend import stream_docx as stream_docx
from pavix._formats._shared.office.backend import stream_pptx as stream_pptx

__all__ = [
    "export_docx",
    "export_docx_async",
    "export_pptx",
    "export_pptx_async",
    "import_docx",
    "import_docx_async",
    "import_pptx",
    "import_pptx_async",
    "stream_docx",
    "stream_pptx",
]
