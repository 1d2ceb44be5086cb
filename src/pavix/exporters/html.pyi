# Written from pavix/exporters/html.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.html.writer import export_html as export_html
from pavix._formats.html.writer import export_html_async as export_html_async

__all__ = ["export_html", "export_html_async"]
