# Written from pavix/_formats/html/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_html as regen_html
from pavix.exporters.regen import regen_html_async as regen_html_async

__all__ = ["regen_html", "regen_html_async"]
