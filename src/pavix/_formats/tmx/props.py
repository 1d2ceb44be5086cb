"""The TMX property vocabulary: metadata attributes, `note` and `prop` children of a unit."""

from __future__ import annotations

import dataclasses
from collections.abc import Mapping

from lxml import etree

from pavix._formats.tmx.markup import element_markup
from pavix._public_home import public_home
from pavix.data.structure import AdjacentContext, Comment, Meta, TranslationStatus
from pavix.pavixcore import tmx as _engine

__all__ = ["ParsedTmxProps", "TmxProps"]

_STATUS_BY_CODE = (
    TranslationStatus.UNKNOWN,
    TranslationStatus.APPROVED,
    TranslationStatus.REVIEWED,
    TranslationStatus.TRANSLATED,
    TranslationStatus.NEW,
    TranslationStatus.DRAFT,
    TranslationStatus.REJECTED,
)


@dataclasses.dataclass
class ParsedTmxProps:
    """Everything `TmxProps.parse_all` reads from a unit."""

    meta: Meta
    comments: list[Comment]
    previous_context: AdjacentContext | None
    next_context: AdjacentContext | None
    status: TranslationStatus
    extensions: dict[str, str]


class TmxProps:
    """Reads what a unit says about itself; the walks run natively over its markup."""

    def __init__(self) -> None:
        self._known_props = frozenset(
            {
                "status", "x-status", "x-project", "x-system", "x-domain", "x-context",
                "x-key", "note", "x-note", "comment", "x-comment", "x-previous-id",
                "x-previous-source", "x-previous-source-text", "x-previous-target",
                "x-previous-target-text", "x-next-id", "x-next-source", "x-next-source-text",
                "x-next-target", "x-next-target-text",
            }
        )  # fmt: skip

    def _read(self, element: etree._Element, shortcut: bool) -> tuple:
        return _engine.properties_from_markup(element_markup(element), shortcut)

    def parse_all(self, element: etree._Element) -> ParsedTmxProps:
        meta, comments, previous, following, status, extensions = self._read(element, True)
        return ParsedTmxProps(
            meta=meta,
            comments=comments,
            previous_context=previous,
            next_context=following,
            status=status,
            extensions=extensions,
        )

    def parse_meta(self, element: etree._Element) -> Meta:
        return self._read(element, False)[0]

    def parse_comments(self, element: etree._Element) -> list[Comment]:
        return self._read(element, False)[1]

    def parse_status(self, element: etree._Element) -> TranslationStatus:
        return self._read(element, False)[4]

    def parse_adjacent_context(
        self, element: etree._Element
    ) -> tuple[AdjacentContext | None, AdjacentContext | None]:
        parsed = self._read(element, False)
        return parsed[2], parsed[3]

    def parse_extensions(self, element: etree._Element) -> dict[str, str]:
        extensions = self._read(element, False)[5]
        extensions.pop("domain", None)
        return extensions

    def parse_meta_extensions(self, element: etree._Element) -> dict[str, str]:
        return self.parse_meta_extensions_from_attrs(element.attrib)

    def parse_meta_extensions_from_attrs(
        self, attrs: Mapping[str, str] | etree._Attrib
    ) -> dict[str, str]:
        extensions = {}
        change_id = attrs.get("changeid")
        if change_id:
            extensions["change_id"] = str(change_id)
        usage_count = attrs.get("usagecount")
        if usage_count:
            extensions["usage_count_raw"] = str(usage_count)
        return extensions

    def is_status_prop(self, prop_type: str) -> bool:
        return _engine.is_status_type(prop_type)

    def _normalize_key(self, value: str) -> str:
        return _engine.normalize_key(value)

    def status_from_values(self, values: list[str]) -> TranslationStatus:
        return _STATUS_BY_CODE[_engine.status_code_of_words(values)]


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.props", ParsedTmxProps, TmxProps)
