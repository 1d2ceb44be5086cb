# Written from pavix/async_/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.async_ import database as database
from pavix.export import async_ as export
from pavix.parse import async_ as parse
from pavix.parse.write import async_ as write
from pavix.quick_parse import async_ as convert
from pavix.stream import async_ as stream

__all__ = ["convert", "database", "export", "parse", "stream", "write"]
