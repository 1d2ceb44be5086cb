"""Re-exports ``pavix._formats.html.writer`` under its public path."""

from pavix._formats.html.writer import export_html as export_html
from pavix._formats.html.writer import export_html_async as export_html_async

__all__ = ["export_html", "export_html_async"]
