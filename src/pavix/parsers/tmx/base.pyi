# Written from pavix/parsers/tmx/base.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.base import TmxParser as TmxParser

__all__ = ["TmxParser"]
