# Written from pavix/_formats/tmx/helpers.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.data.tag_types import TieType

__all__ = ["TMX_TAG_MAP"]

TMX_TAG_MAP: dict[str, TieType]
