"""XLIFF 1.2 regeneration: the target of each translation unit gets the document's
translation; everything else passes through the streaming record rewriter.

Units are keyed as the XLIFF reader keys them: the id, or the index of the enclosing file
for a unit without one, and "<file index>:<id>" (with the reader's "#N" suffixes) for an id
met before. Paired inline codes are rebuilt as containers: the opening code starts the
element and the parts up to the matching closing code go inside it.
"""

from __future__ import annotations

from typing import Any

from lxml import etree

from pavix.data.structure import CodePart, TextPart
from pavix.exporters._regen_tmx import _replace_plain_xml_payload
from pavix.exporters._xml_rewrite import _local_name, _stream_xml_rewrite
from pavix.exporters.regen import _replacement_for_unit, _Tally, _UnitProvider
from pavix.pavixcore.regen import UnitIds

__all__: list[str] = []

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
# Attributes the reader adds to a code for its own bookkeeping, never markup of the file.
_INTERNAL_ATTRIBUTE = "pavix."


def _find_child(parent: Any, name: str) -> Any:
    return next((child for child in parent if _local_name(child.tag) == name), None)


def _selected_target_tags(unit: Any, locale: str | None) -> Any:
    if unit is None or locale is None:
        return None
    target = unit.targets.get(locale)
    return None if target is None else target.tags


def _target_parts(unit: Any, locale: str | None) -> Any:
    selected = _selected_target_tags(unit, locale)
    if selected is not None:
        return selected.parts
    return unit.tags.target_parts if unit.tags is not None else None


def _target_tag_map(unit: Any, locale: str | None) -> Any:
    selected = _selected_target_tags(unit, locale)
    if selected is not None:
        return selected.tag_map
    return unit.tags.target_tag_map if unit.tags is not None else {}


def _append_text(element: Any, value: str) -> None:
    if len(element):
        last = element[-1]
        last.tail = (last.tail or "") + value
    else:
        element.text = (element.text or "") + value


def _code_kind(tie: Any) -> str:
    return str(getattr(tie.type, "value", tie.type)).rsplit(".", 1)[-1]


def _inline_placeholder(tie: Any, container: bool) -> Any:
    if tie.original_name:
        attributes = {
            name: value
            for name, value in tie.attributes.items()
            if not name.startswith(_INTERNAL_ATTRIBUTE)
        }
        element = etree.Element(tie.original_name, attributes)
        if not container and tie.original_text is not None:
            element.text = tie.original_text
        return element
    return etree.Element("ph", {"id": tie.id})


def _replace_xml_payload(element: Any, text: str, parts: Any, tag_map: Any) -> None:
    if not parts:
        _replace_plain_xml_payload(element, text)
        return
    tail = element.tail
    for child in list(element):
        element.remove(child)
    element.text = None
    containers = [element]
    open_pairs: list[Any] = []
    for part in parts:
        if isinstance(part, TextPart):
            _append_text(containers[-1], part.value)
            continue
        if not isinstance(part, CodePart):
            raise TypeError(f"segment part expected; got {type(part).__name__}")
        tie = tag_map.get(part.ref)
        if tie is None:
            continue
        kind = _code_kind(tie)
        if kind == "close" and tie.pair_id in open_pairs:
            while open_pairs:
                containers.pop()
                if open_pairs.pop() == tie.pair_id:
                    break
            continue
        container = kind == "open" and bool(tie.original_name)
        node = _inline_placeholder(tie, container)
        containers[-1].append(node)
        if container:
            containers.append(node)
            open_pairs.append(tie.pair_id)
    element.tail = tail


def _replace_xliff_target(element: Any, unit: Any, text: str, locale: str | None) -> None:
    source = _find_child(element, "source")
    target = _find_child(element, "target")
    if target is None:
        target = etree.Element(f"{{{XLIFF_NS}}}target")
        if source is not None:
            source.addnext(target)
            target.tail, source.tail = source.tail, None
        else:
            element.insert(0, target)
    _replace_xml_payload(target, text, _target_parts(unit, locale), _target_tag_map(unit, locale))


def _regen_xliff(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    ids = UnitIds()
    files: list[tuple[int, str | None]] = []
    next_file = 0
    tally = _Tally("XLIFF")

    def start_element(element: Any) -> None:
        nonlocal next_file
        if _local_name(element.tag) == "file":
            files.append((next_file, element.get("target-language")))
            next_file += 1

    def end_element(element: Any) -> None:
        if _local_name(element.tag) == "file" and files:
            files.pop()

    def rewrite_unit(element: Any) -> None:
        index, language = files[-1] if files else (0, None)
        base = element.get("id") or str(index)
        key = base if ids.claim(base) else ids.unique(f"{index}:{base}")
        if not files:
            return
        locale = target_locale or language or document.target_locale
        unit = units.get(key, locale)
        text = _replacement_for_unit(unit, locale)
        tally.count(unit, text)
        if text is not None:
            _replace_xliff_target(element, unit, text, locale)

    with _UnitProvider(document, resolve_placeholders=resolve_placeholders) as units:
        _stream_xml_rewrite(
            original_filepath,
            output_path,
            record_name="trans-unit",
            rewrite_record=rewrite_unit,
            on_start=start_element,
            on_end=end_element,
            cancellation=cancellation,
        )
    tally.log()
