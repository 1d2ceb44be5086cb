"""The one cancellation rule of every exporter, under the path the regeneration bodies
import it from (``pavix._formats._shared.exporting`` holds it)."""

from pavix._formats._shared.exporting import run_cancellable_body
from pavix.io.atomic import AsyncExportCancelled

__all__ = ["AsyncExportCancelled", "run_cancellable_body"]
