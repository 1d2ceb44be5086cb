# Written from pavix/_formats/html/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.html import export_html as export_html
from pavix.exporters.html import export_html_async as export_html_async

__all__ = ["export_html", "export_html_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
