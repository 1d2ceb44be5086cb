# Written from pavix/parsers/tmx/tags.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.tags import TmxTagParser as TmxTagParser

__all__ = ["TmxTagParser"]
