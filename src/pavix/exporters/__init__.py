"""Every exporter and regenerator under one roof, and the namespaces ``write``, ``async_``
and ``from_json`` that reach them by format name.

Loading the package loads every exporter module by a written import; one that fails to
import makes the import of the package fail.
"""

from pavix._formats._shared.office.models import DocumentSource as DocumentSource
from pavix._formats._shared.office.models import OfficeExportResult as OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions as OfficeExportOptions
from pavix._public_function import PublicFunction
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.csv import export_csv, export_csv_async
from pavix.exporters.docx import export_docx, export_docx_async
from pavix.exporters.html import export_html, export_html_async
from pavix.exporters.idml import export_idml, export_idml_async
from pavix.exporters.json_i18n import export_json_i18n, export_json_i18n_async
from pavix.exporters.pavix import export_pavix, export_pavix_async
from pavix.exporters.po import export_po, export_po_async
from pavix.exporters.pptx import export_pptx, export_pptx_async
from pavix.exporters.regen import (
    regen_csv,
    regen_csv_async,
    regen_docx,
    regen_docx_async,
    regen_html,
    regen_html_async,
    regen_idml,
    regen_idml_async,
    regen_json_i18n,
    regen_json_i18n_async,
    regen_po,
    regen_po_async,
    regen_pptx,
    regen_pptx_async,
    regen_tmx,
    regen_tmx_async,
    regen_xliff,
    regen_xliff_async,
    regen_xlsx,
    regen_xlsx_async,
)
from pavix.exporters.tmx import (
    export_tmx,
    export_tmx_async,
    export_tmx_from_json,
)
from pavix.exporters.xliff import (
    export_xliff,
    export_xliff_async,
    export_xliff_from_json,
    export_xliff_from_json_async,
    export_xliff_targets,
    export_xliff_targets_async,
)
from pavix.exporters.xlsx import export_xlsx, export_xlsx_async

__all__ = [
    "async_",
    "export_csv",
    "export_csv_async",
    "export_docx",
    "export_docx_async",
    "export_html",
    "export_html_async",
    "export_idml",
    "export_idml_async",
    "export_json_i18n",
    "export_json_i18n_async",
    "export_pavix",
    "export_pavix_async",
    "export_po",
    "export_po_async",
    "export_pptx",
    "export_pptx_async",
    "export_tmx",
    "export_tmx_async",
    "export_tmx_from_json",
    "export_xliff",
    "export_xliff_async",
    "export_xliff_from_json",
    "export_xliff_from_json_async",
    "export_xliff_targets",
    "export_xliff_targets_async",
    "export_xlsx",
    "export_xlsx_async",
    "from_json",
    "regen_csv",
    "regen_csv_async",
    "regen_docx",
    "regen_docx_async",
    "regen_html",
    "regen_html_async",
    "regen_idml",
    "regen_idml_async",
    "regen_json_i18n",
    "regen_json_i18n_async",
    "regen_po",
    "regen_po_async",
    "regen_pptx",
    "regen_pptx_async",
    "regen_tmx",
    "regen_tmx_async",
    "regen_xliff",
    "regen_xliff_async",
    "regen_xlsx",
    "regen_xlsx_async",
    "write",
]

Structure = BaseStructure | StreamingStructure


def _called_as(qualname: str, exporter):
    # The exporter of a namespace's member, called as the member's path ("exporters.write.po"),
    # which a refusal names; read from the class as a static function.
    return staticmethod(PublicFunction.of(f"pavix.exporters.{qualname}", exporter, qualname))


# The namespaces by format name: each member is the exporter of its format, under the
# member's own path.
class write:
    """The blocking exporters by format name."""

    csv = _called_as("write.csv", export_csv)
    html = _called_as("write.html", export_html)
    idml = _called_as("write.idml", export_idml)
    docx = _called_as("write.docx", export_docx)
    json = _called_as("write.json", export_json_i18n)
    json_i18n = _called_as("write.json_i18n", export_json_i18n)
    pavix = _called_as("write.pavix", export_pavix)
    po = _called_as("write.po", export_po)
    pptx = _called_as("write.pptx", export_pptx)
    tmx = _called_as("write.tmx", export_tmx)
    xliff = _called_as("write.xliff", export_xliff)
    xliff_targets = _called_as("write.xliff_targets", export_xliff_targets)
    xlsx = _called_as("write.xlsx", export_xlsx)


class async_:
    """The awaitable exporters by format name; arguments are checked at the call."""

    csv = _called_as("async_.csv", export_csv_async)
    html = _called_as("async_.html", export_html_async)
    idml = _called_as("async_.idml", export_idml_async)
    docx = _called_as("async_.docx", export_docx_async)
    json = _called_as("async_.json", export_json_i18n_async)
    json_i18n = _called_as("async_.json_i18n", export_json_i18n_async)
    pavix = _called_as("async_.pavix", export_pavix_async)
    po = _called_as("async_.po", export_po_async)
    pptx = _called_as("async_.pptx", export_pptx_async)
    tmx = _called_as("async_.tmx", export_tmx_async)
    xliff = _called_as("async_.xliff", export_xliff_async)
    xliff_targets = _called_as("async_.xliff_targets", export_xliff_targets_async)
    xlsx = _called_as("async_.xlsx", export_xlsx_async)


class from_json:
    """Exports that read a JSON document dump instead of taking a document."""

    tmx = _called_as("from_json.tmx", export_tmx_from_json)
    xliff = _called_as("from_json.xliff", export_xliff_from_json)
    xliff_async = _called_as("from_json.xliff_async", export_xliff_from_json_async)


def _named_here(name: str, function):
    # The package's own path of a function whose home is one of its modules: a call made by it
    # is refused naming "exporters.export_po()", one made by the home "exporters.po.export_po()".
    return PublicFunction.of(f"pavix.exporters.{name}", function)


export_csv = _named_here("export_csv", export_csv)
export_csv_async = _named_here("export_csv_async", export_csv_async)
export_docx = _named_here("export_docx", export_docx)
export_docx_async = _named_here("export_docx_async", export_docx_async)
export_html = _named_here("export_html", export_html)
export_html_async = _named_here("export_html_async", export_html_async)
export_idml = _named_here("export_idml", export_idml)
export_idml_async = _named_here("export_idml_async", export_idml_async)
export_json_i18n = _named_here("export_json_i18n", export_json_i18n)
export_json_i18n_async = _named_here("export_json_i18n_async", export_json_i18n_async)
export_pavix = _named_here("export_pavix", export_pavix)
export_pavix_async = _named_here("export_pavix_async", export_pavix_async)
export_po = _named_here("export_po", export_po)
export_po_async = _named_here("export_po_async", export_po_async)
export_pptx = _named_here("export_pptx", export_pptx)
export_pptx_async = _named_here("export_pptx_async", export_pptx_async)
export_tmx = _named_here("export_tmx", export_tmx)
export_tmx_async = _named_here("export_tmx_async", export_tmx_async)
export_tmx_from_json = _named_here("export_tmx_from_json", export_tmx_from_json)
export_xliff = _named_here("export_xliff", export_xliff)
export_xliff_async = _named_here("export_xliff_async", export_xliff_async)
export_xliff_from_json = _named_here("export_xliff_from_json", export_xliff_from_json)
export_xliff_from_json_async = _named_here(
    "export_xliff_from_json_async", export_xliff_from_json_async
)
export_xliff_targets = _named_here("export_xliff_targets", export_xliff_targets)
export_xliff_targets_async = _named_here("export_xliff_targets_async", export_xliff_targets_async)
export_xlsx = _named_here("export_xlsx", export_xlsx)
export_xlsx_async = _named_here("export_xlsx_async", export_xlsx_async)
regen_csv = _named_here("regen_csv", regen_csv)
regen_csv_async = _named_here("regen_csv_async", regen_csv_async)
regen_docx = _named_here("regen_docx", regen_docx)
regen_docx_async = _named_here("regen_docx_async", regen_docx_async)
regen_html = _named_here("regen_html", regen_html)
regen_html_async = _named_here("regen_html_async", regen_html_async)
regen_idml = _named_here("regen_idml", regen_idml)
regen_idml_async = _named_here("regen_idml_async", regen_idml_async)
regen_json_i18n = _named_here("regen_json_i18n", regen_json_i18n)
regen_json_i18n_async = _named_here("regen_json_i18n_async", regen_json_i18n_async)
regen_po = _named_here("regen_po", regen_po)
regen_po_async = _named_here("regen_po_async", regen_po_async)
regen_pptx = _named_here("regen_pptx", regen_pptx)
regen_pptx_async = _named_here("regen_pptx_async", regen_pptx_async)
regen_tmx = _named_here("regen_tmx", regen_tmx)
regen_tmx_async = _named_here("regen_tmx_async", regen_tmx_async)
regen_xliff = _named_here("regen_xliff", regen_xliff)
regen_xliff_async = _named_here("regen_xliff_async", regen_xliff_async)
regen_xlsx = _named_here("regen_xlsx", regen_xlsx)
regen_xlsx_async = _named_here("regen_xlsx_async", regen_xlsx_async)
