# Written from pavix/parsers/tmx/header.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.header import TmxHeaderParser as TmxHeaderParser

__all__ = ["TmxHeaderParser"]
