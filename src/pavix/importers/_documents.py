"""Re-exports ``pavix._formats.pavix.importing`` under its earlier path."""

from pavix._formats.pavix.importing import _project_items_with as _project_items_with
from pavix._formats.pavix.importing import _project_pavix_batches as _project_pavix_batches
from pavix._formats.pavix.importing import import_pavix as import_pavix
from pavix._formats.pavix.importing import import_pavix_async as import_pavix_async
from pavix._formats.pavix.importing import import_pavix_json as import_pavix_json
from pavix._formats.pavix.importing import import_pavix_json_async as import_pavix_json_async
from pavix._formats.pavix.importing import stream_pavix as stream_pavix
from pavix._formats.pavix.importing import stream_pavix_json as stream_pavix_json

__all__ = [
    "_project_pavix_batches",
    "import_pavix",
    "import_pavix_async",
    "import_pavix_json",
    "import_pavix_json_async",
    "stream_pavix",
    "stream_pavix_json",
]
