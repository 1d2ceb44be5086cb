"""The TMX `header` element read into `HeaderData`."""

from __future__ import annotations

from lxml import etree

from pavix._formats.tmx.markup import element_markup
from pavix._formats.tmx.models import HeaderData
from pavix._public_home import public_home
from pavix.pavixcore import tmx as _engine

__all__ = ["TmxHeaderParser"]


class TmxHeaderParser:
    """Reads a `header` element; holds no state."""

    def parse(self, element: etree._Element) -> HeaderData:
        origin, timestamp, srclang, tgtlang, extensions = _engine.header_from_markup(
            element_markup(element)
        )
        return HeaderData(
            origin=origin,
            timestamp=timestamp,
            srclang=srclang,
            tgtlang=tgtlang,
            extensions=extensions,
        )

    def _add_if_present(self, extensions: dict[str, str], key: str, value: str | None) -> None:
        if value:
            extensions[key] = value

    def _normalize_key(self, value: str) -> str:
        return _engine.normalize_key(value)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.header", TmxHeaderParser)
