# Written from pavix/_formats/_shared/office/importing.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats._shared.office.options import OfficeImportOptions as OfficeImportOptions
from pavix._formats._shared.office.signature_types import OfficeSource as OfficeSource
from pavix._reading.projection import ProjectionOptions as ProjectionOptions

TYPE_CHECKING: bool

class OfficeReading:
    def read(
        self,
        file_format: str,
        form: str,
        source: OfficeSource,
        source_locale: str,
        target_locale: str | None,
        options: OfficeImportOptions | None,
        progress: bool = False,
        projection: ProjectionOptions | None = None,
    ) -> Any: ...
