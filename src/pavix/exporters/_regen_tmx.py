"""TMX regeneration: the segment of each target variant of each translation unit gets the
document's translation; everything else passes through the streaming record rewriter.

Units are keyed as the TMX reader keys them (the tuid, "auto_<n>" for a unit without one or
with an empty one, "#<n>" suffixes for repeated ids), and only variants in the target locale
(the caller's, else the document's) are filled, locales compared in normalised form.
"""

from __future__ import annotations

from typing import Any

from pavix.exporters._xml_rewrite import XML_NS, _local_name, _stream_xml_rewrite
from pavix.exporters.regen import _Tally, _UnitProvider
from pavix.pavixcore.regen import UnitIds
from pavix.tabular import normalize_language_header

__all__: list[str] = []

_XML_LANG = "{" + XML_NS + "}lang"


def _comparison_form(locale: str) -> str:
    return normalize_language_header(locale) or locale


def _same_locale(left: str | None, right: str | None) -> bool:
    return (
        left is not None
        and right is not None
        and (_comparison_form(left) == _comparison_form(right))
    )


def _xml_lang(element: Any) -> str:
    return element.get(_XML_LANG) or element.get("lang") or ""


def _iter_direct_children(parent: Any, name: str) -> Any:
    return (child for child in parent if _local_name(child.tag) == name)


def _replace_plain_xml_payload(element: Any, text: str) -> None:
    """The element's content becomes `text`; its attributes and its tail stay."""
    for child in list(element):
        element.remove(child)
    element.text = text


def _variant_text(unit: Any, locale: str | None) -> str | None:
    if unit is None:
        return None
    for key, target in unit.targets.items():
        if _same_locale(key, locale):
            return target.text
    return unit.target


def _regen_tmx(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    ids = UnitIds()
    generated = 0
    source_locale = document.source_locale
    wanted = target_locale or document.target_locale
    tally = _Tally("TMX")

    def rewrite_unit(unit: Any) -> None:
        nonlocal generated
        tuid = unit.get("tuid")
        if not tuid:
            tuid = f"auto_{generated}"
            generated += 1
        key = ids.unique(tuid)
        for variant in _iter_direct_children(unit, "tuv"):
            language = _xml_lang(variant)
            if _same_locale(language, source_locale):
                continue
            if wanted is not None and not _same_locale(language, wanted):
                continue
            locale = wanted or language or document.target_locale
            unit = units.get(key, locale)
            text = _variant_text(unit, locale)
            tally.count(unit, text)
            if text is None:
                continue
            segment = next(_iter_direct_children(variant, "seg"), None)
            if segment is not None:
                _replace_plain_xml_payload(segment, text)

    with _UnitProvider(document, resolve_placeholders=resolve_placeholders) as units:
        _stream_xml_rewrite(
            original_filepath,
            output_path,
            record_name="tu",
            rewrite_record=rewrite_unit,
            cancellation=cancellation,
        )
    tally.log()
