"""Re-exports ``pavix._formats.tmx.helpers`` under its public path."""

from pavix._formats.tmx.helpers import TMX_TAG_MAP as TMX_TAG_MAP

__all__ = ["TMX_TAG_MAP"]
