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

# Each function from the package's module of its format, loaded with the package: one that
# cannot be imported, or lacks a name, fails the package's import.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.exporter_imports(__name__)
from pavix.exporters.csv import export_csv as _export_csv
from pavix.exporters.csv import export_csv_async as _export_csv_async
from pavix.exporters.docx import export_docx as _export_docx
from pavix.exporters.docx import export_docx_async as _export_docx_async
from pavix.exporters.html import export_html as _export_html
from pavix.exporters.html import export_html_async as _export_html_async
from pavix.exporters.idml import export_idml as _export_idml
from pavix.exporters.idml import export_idml_async as _export_idml_async
from pavix.exporters.json_i18n import export_json_i18n as _export_json_i18n
from pavix.exporters.json_i18n import export_json_i18n_async as _export_json_i18n_async
from pavix.exporters.pavix import export_pavix as _export_pavix
from pavix.exporters.pavix import export_pavix_async as _export_pavix_async
from pavix.exporters.po import export_po as _export_po
from pavix.exporters.po import export_po_async as _export_po_async
from pavix.exporters.pptx import export_pptx as _export_pptx
from pavix.exporters.pptx import export_pptx_async as _export_pptx_async
from pavix.exporters.regen import regen_csv as _regen_csv
from pavix.exporters.regen import regen_csv_async as _regen_csv_async
from pavix.exporters.regen import regen_docx as _regen_docx
from pavix.exporters.regen import regen_docx_async as _regen_docx_async
from pavix.exporters.regen import regen_html as _regen_html
from pavix.exporters.regen import regen_html_async as _regen_html_async
from pavix.exporters.regen import regen_idml as _regen_idml
from pavix.exporters.regen import regen_idml_async as _regen_idml_async
from pavix.exporters.regen import regen_json_i18n as _regen_json_i18n
from pavix.exporters.regen import regen_json_i18n_async as _regen_json_i18n_async
from pavix.exporters.regen import regen_po as _regen_po
from pavix.exporters.regen import regen_po_async as _regen_po_async
from pavix.exporters.regen import regen_pptx as _regen_pptx
from pavix.exporters.regen import regen_pptx_async as _regen_pptx_async
from pavix.exporters.regen import regen_tmx as _regen_tmx
from pavix.exporters.regen import regen_tmx_async as _regen_tmx_async
from pavix.exporters.regen import regen_xliff as _regen_xliff
from pavix.exporters.regen import regen_xliff_async as _regen_xliff_async
from pavix.exporters.regen import regen_xlsx as _regen_xlsx
from pavix.exporters.regen import regen_xlsx_async as _regen_xlsx_async
from pavix.exporters.tmx import export_tmx as _export_tmx
from pavix.exporters.tmx import export_tmx_async as _export_tmx_async
from pavix.exporters.tmx import export_tmx_from_json as _export_tmx_from_json
from pavix.exporters.xliff import export_xliff as _export_xliff
from pavix.exporters.xliff import export_xliff_async as _export_xliff_async
from pavix.exporters.xliff import export_xliff_from_json as _export_xliff_from_json
from pavix.exporters.xliff import export_xliff_from_json_async as _export_xliff_from_json_async
from pavix.exporters.xliff import export_xliff_targets as _export_xliff_targets
from pavix.exporters.xliff import export_xliff_targets_async as _export_xliff_targets_async
from pavix.exporters.xlsx import export_xlsx as _export_xlsx
from pavix.exporters.xlsx import export_xlsx_async as _export_xlsx_async

# End of the functions made from the rows.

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


# Each name is its function under the name's own path, which a refusal names
# ("exporters.export_po()", "exporters.write.po()").
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.exporter_names(__name__)
export_csv = PublicFunction.of("pavix.exporters.export_csv", _export_csv)
export_csv_async = PublicFunction.of("pavix.exporters.export_csv_async", _export_csv_async)
export_docx = PublicFunction.of("pavix.exporters.export_docx", _export_docx)
export_docx_async = PublicFunction.of("pavix.exporters.export_docx_async", _export_docx_async)
export_html = PublicFunction.of("pavix.exporters.export_html", _export_html)
export_html_async = PublicFunction.of("pavix.exporters.export_html_async", _export_html_async)
export_idml = PublicFunction.of("pavix.exporters.export_idml", _export_idml)
export_idml_async = PublicFunction.of("pavix.exporters.export_idml_async", _export_idml_async)
export_json_i18n = PublicFunction.of("pavix.exporters.export_json_i18n", _export_json_i18n)
export_json_i18n_async = PublicFunction.of(
    "pavix.exporters.export_json_i18n_async", _export_json_i18n_async
)
export_pavix = PublicFunction.of("pavix.exporters.export_pavix", _export_pavix)
export_pavix_async = PublicFunction.of("pavix.exporters.export_pavix_async", _export_pavix_async)
export_po = PublicFunction.of("pavix.exporters.export_po", _export_po)
export_po_async = PublicFunction.of("pavix.exporters.export_po_async", _export_po_async)
export_pptx = PublicFunction.of("pavix.exporters.export_pptx", _export_pptx)
export_pptx_async = PublicFunction.of("pavix.exporters.export_pptx_async", _export_pptx_async)
export_tmx = PublicFunction.of("pavix.exporters.export_tmx", _export_tmx)
export_tmx_async = PublicFunction.of("pavix.exporters.export_tmx_async", _export_tmx_async)
export_tmx_from_json = PublicFunction.of(
    "pavix.exporters.export_tmx_from_json", _export_tmx_from_json
)
export_xliff = PublicFunction.of("pavix.exporters.export_xliff", _export_xliff)
export_xliff_async = PublicFunction.of("pavix.exporters.export_xliff_async", _export_xliff_async)
export_xliff_from_json = PublicFunction.of(
    "pavix.exporters.export_xliff_from_json", _export_xliff_from_json
)
export_xliff_from_json_async = PublicFunction.of(
    "pavix.exporters.export_xliff_from_json_async", _export_xliff_from_json_async
)
export_xliff_targets = PublicFunction.of(
    "pavix.exporters.export_xliff_targets", _export_xliff_targets
)
export_xliff_targets_async = PublicFunction.of(
    "pavix.exporters.export_xliff_targets_async", _export_xliff_targets_async
)
export_xlsx = PublicFunction.of("pavix.exporters.export_xlsx", _export_xlsx)
export_xlsx_async = PublicFunction.of("pavix.exporters.export_xlsx_async", _export_xlsx_async)
regen_csv = PublicFunction.of("pavix.exporters.regen_csv", _regen_csv)
regen_csv_async = PublicFunction.of("pavix.exporters.regen_csv_async", _regen_csv_async)
regen_docx = PublicFunction.of("pavix.exporters.regen_docx", _regen_docx)
regen_docx_async = PublicFunction.of("pavix.exporters.regen_docx_async", _regen_docx_async)
regen_html = PublicFunction.of("pavix.exporters.regen_html", _regen_html)
regen_html_async = PublicFunction.of("pavix.exporters.regen_html_async", _regen_html_async)
regen_idml = PublicFunction.of("pavix.exporters.regen_idml", _regen_idml)
regen_idml_async = PublicFunction.of("pavix.exporters.regen_idml_async", _regen_idml_async)
regen_json_i18n = PublicFunction.of("pavix.exporters.regen_json_i18n", _regen_json_i18n)
regen_json_i18n_async = PublicFunction.of(
    "pavix.exporters.regen_json_i18n_async", _regen_json_i18n_async
)
regen_po = PublicFunction.of("pavix.exporters.regen_po", _regen_po)
regen_po_async = PublicFunction.of("pavix.exporters.regen_po_async", _regen_po_async)
regen_pptx = PublicFunction.of("pavix.exporters.regen_pptx", _regen_pptx)
regen_pptx_async = PublicFunction.of("pavix.exporters.regen_pptx_async", _regen_pptx_async)
regen_tmx = PublicFunction.of("pavix.exporters.regen_tmx", _regen_tmx)
regen_tmx_async = PublicFunction.of("pavix.exporters.regen_tmx_async", _regen_tmx_async)
regen_xliff = PublicFunction.of("pavix.exporters.regen_xliff", _regen_xliff)
regen_xliff_async = PublicFunction.of("pavix.exporters.regen_xliff_async", _regen_xliff_async)
regen_xlsx = PublicFunction.of("pavix.exporters.regen_xlsx", _regen_xlsx)
regen_xlsx_async = PublicFunction.of("pavix.exporters.regen_xlsx_async", _regen_xlsx_async)
# End of the functions made from the rows.


class write:
    """The blocking exporters by format name."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_writers.namespace_members(__name__, "write")
    csv = staticmethod(PublicFunction.of("pavix.exporters.write.csv", _export_csv, "write.csv"))
    docx = staticmethod(PublicFunction.of("pavix.exporters.write.docx", _export_docx, "write.docx"))
    html = staticmethod(PublicFunction.of("pavix.exporters.write.html", _export_html, "write.html"))
    idml = staticmethod(PublicFunction.of("pavix.exporters.write.idml", _export_idml, "write.idml"))
    json = staticmethod(
        PublicFunction.of("pavix.exporters.write.json", _export_json_i18n, "write.json")
    )
    json_i18n = staticmethod(
        PublicFunction.of("pavix.exporters.write.json_i18n", _export_json_i18n, "write.json_i18n")
    )
    pavix = staticmethod(
        PublicFunction.of("pavix.exporters.write.pavix", _export_pavix, "write.pavix")
    )
    po = staticmethod(PublicFunction.of("pavix.exporters.write.po", _export_po, "write.po"))
    pptx = staticmethod(PublicFunction.of("pavix.exporters.write.pptx", _export_pptx, "write.pptx"))
    tmx = staticmethod(PublicFunction.of("pavix.exporters.write.tmx", _export_tmx, "write.tmx"))
    xliff = staticmethod(
        PublicFunction.of("pavix.exporters.write.xliff", _export_xliff, "write.xliff")
    )
    xliff_targets = staticmethod(
        PublicFunction.of(
            "pavix.exporters.write.xliff_targets", _export_xliff_targets, "write.xliff_targets"
        )
    )
    xlsx = staticmethod(PublicFunction.of("pavix.exporters.write.xlsx", _export_xlsx, "write.xlsx"))
    # End of the functions made from the rows.


class async_:
    """The awaitable exporters by format name; arguments are checked at the call."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_writers.namespace_members(__name__, "async_")
    csv = staticmethod(
        PublicFunction.of("pavix.exporters.async_.csv", _export_csv_async, "async_.csv")
    )
    docx = staticmethod(
        PublicFunction.of("pavix.exporters.async_.docx", _export_docx_async, "async_.docx")
    )
    html = staticmethod(
        PublicFunction.of("pavix.exporters.async_.html", _export_html_async, "async_.html")
    )
    idml = staticmethod(
        PublicFunction.of("pavix.exporters.async_.idml", _export_idml_async, "async_.idml")
    )
    json = staticmethod(
        PublicFunction.of("pavix.exporters.async_.json", _export_json_i18n_async, "async_.json")
    )
    json_i18n = staticmethod(
        PublicFunction.of(
            "pavix.exporters.async_.json_i18n", _export_json_i18n_async, "async_.json_i18n"
        )
    )
    pavix = staticmethod(
        PublicFunction.of("pavix.exporters.async_.pavix", _export_pavix_async, "async_.pavix")
    )
    po = staticmethod(PublicFunction.of("pavix.exporters.async_.po", _export_po_async, "async_.po"))
    pptx = staticmethod(
        PublicFunction.of("pavix.exporters.async_.pptx", _export_pptx_async, "async_.pptx")
    )
    tmx = staticmethod(
        PublicFunction.of("pavix.exporters.async_.tmx", _export_tmx_async, "async_.tmx")
    )
    xliff = staticmethod(
        PublicFunction.of("pavix.exporters.async_.xliff", _export_xliff_async, "async_.xliff")
    )
    xliff_targets = staticmethod(
        PublicFunction.of(
            "pavix.exporters.async_.xliff_targets",
            _export_xliff_targets_async,
            "async_.xliff_targets",
        )
    )
    xlsx = staticmethod(
        PublicFunction.of("pavix.exporters.async_.xlsx", _export_xlsx_async, "async_.xlsx")
    )
    # End of the functions made from the rows.


class from_json:
    """Exports that read a JSON document dump instead of taking a document."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_writers.namespace_members(__name__, "from_json")
    tmx = staticmethod(
        PublicFunction.of("pavix.exporters.from_json.tmx", _export_tmx_from_json, "from_json.tmx")
    )
    xliff = staticmethod(
        PublicFunction.of(
            "pavix.exporters.from_json.xliff", _export_xliff_from_json, "from_json.xliff"
        )
    )
    xliff_async = staticmethod(
        PublicFunction.of(
            "pavix.exporters.from_json.xliff_async",
            _export_xliff_from_json_async,
            "from_json.xliff_async",
        )
    )
    # End of the functions made from the rows.
