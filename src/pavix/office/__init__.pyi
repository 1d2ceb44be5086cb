# Written from pavix/office/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.models import DocumentSink as DocumentSink
from pavix._formats._shared.office.models import DocumentSource as DocumentSource
from pavix.office.backend import export_docx as export_docx
from pavix.office.backend import export_docx_async as export_docx_async
from pavix.office.backend import export_pptx as export_pptx
from pavix.office.backend import export_pptx_async as export_pptx_async
from pavix.office.backend import import_docx as import_docx
from pavix.office.backend import import_docx_async as import_docx_async
from pavix.office.backend import import_pptx as import_pptx
from pavix.office.backend import import_pptx_async as import_pptx_async
from pavix.office.backend import stream_docx as stream_docx
from pavix.office.backend import stream_pptx as stream_pptx
from pavix.office.errors import OfficeCancelledError as OfficeCancelledError
from pavix.office.errors import OfficeError as OfficeError
from pavix.office.errors import OfficePackageError as OfficePackageError
from pavix.office.errors import OfficeProtocolError as OfficeProtocolError
from pavix.office.errors import OfficeProtocolVersionError as OfficeProtocolVersionError
from pavix.office.errors import OfficeRefusedUnitError as OfficeRefusedUnitError
from pavix.office.errors import OfficeReinsertionError as OfficeReinsertionError
from pavix.office.errors import OfficeRuntimeUnavailable as OfficeRuntimeUnavailable
from pavix.office.errors import OfficeTimeoutError as OfficeTimeoutError
from pavix.office.errors import OfficeUnsupportedPackageError as OfficeUnsupportedPackageError
from pavix.office.errors import OfficeValidationError as OfficeValidationError
from pavix.office.errors import OfficeWorkerError as OfficeWorkerError
from pavix.office.models import OfficeExportResult as OfficeExportResult
from pavix.office.models import OfficeRuntimeInfo as OfficeRuntimeInfo
from pavix.office.models import OfficeWarning as OfficeWarning
from pavix.office.options import ExtraTranslationPolicy as ExtraTranslationPolicy
from pavix.office.options import MissingTranslationPolicy as MissingTranslationPolicy
from pavix.office.options import OfficeExportOptions as OfficeExportOptions
from pavix.office.options import OfficeImportOptions as OfficeImportOptions
from pavix.office.options import OfficeValidationMode as OfficeValidationMode
from pavix.office.options import TagMismatchPolicy as TagMismatchPolicy

__all__ = [
    "DocumentSink",
    "DocumentSource",
    "ExtraTranslationPolicy",
    "MissingTranslationPolicy",
    "OfficeCancelledError",
    "OfficeError",
    "OfficeExportOptions",
    "OfficeExportResult",
    "OfficeImportOptions",
    "OfficePackageError",
    "OfficeProtocolError",
    "OfficeProtocolVersionError",
    "OfficeRefusedUnitError",
    "OfficeReinsertionError",
    "OfficeRuntimeInfo",
    "OfficeRuntimeUnavailable",
    "OfficeTimeoutError",
    "OfficeUnsupportedPackageError",
    "OfficeValidationError",
    "OfficeValidationMode",
    "OfficeWarning",
    "OfficeWorkerError",
    "TagMismatchPolicy",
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
