# Written from pavix/parsers/tmx/helpers.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.helpers import TMX_TAG_MAP as TMX_TAG_MAP

__all__ = ["TMX_TAG_MAP"]
