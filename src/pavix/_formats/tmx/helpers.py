"""The kind of each TMX inline element."""

from __future__ import annotations

from pavix.data.tag_types import TieType

__all__ = ["TMX_TAG_MAP"]

# Elements not listed are standalone codes; `hi` and `sub` are containers, not codes.
TMX_TAG_MAP: dict[str, TieType] = {
    "bpt": TieType.CUSTOM_OPEN,
    "ept": TieType.CUSTOM_CLOSE,
    "ph": TieType.CUSTOM_STANDALONE,
    "it": TieType.CUSTOM_STANDALONE,
    "ut": TieType.CUSTOM_STANDALONE,
    "x": TieType.CUSTOM_STANDALONE,
}
