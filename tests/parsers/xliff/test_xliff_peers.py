"""Every XLIFF file of the peers corpus reads as translate-toolkit (XLIFF 1.x) or lxml (the
segments of XLIFF 2.x) reads it: the same units in the same order, with the same source and
target texts.

Documented differences, normalised away in `_text`: translate-toolkit folds white space where
the file does not ask to preserve it, while pavix keeps the text as written; and an empty
target counts as no target (translate-toolkit gives none for both)."""

from __future__ import annotations

import re

import pytest
from lxml import etree
from translate.storage import xliff as xliff_store

from pavix.parsers.xliff import XliffExtractor

RAW = {"runtime_placeholders": False, "inline_placeholders": False}


def _text(value: str | None) -> str | None:
    folded = re.sub(r"\s+", " ", value).strip() if value else ""
    return folded or None


def _ours(path) -> list[tuple[str | None, str | None]]:
    units = XliffExtractor(str(path)).extract(**RAW)
    return [
        (
            _text(unit.source),
            _text(
                unit.target
                if unit.target is not None
                else next((target.text for target in unit.targets.values()), None)
            ),
        )
        for _, unit in units
    ]


def _theirs(path, root) -> list[tuple[str | None, str | None]]:
    if (root.get("version") or "1.2").startswith("1"):
        store = xliff_store.xlifffile.parsestring(path.read_bytes())
        return [(_text(u.source), _text(u.target)) for u in store.units if not u.isheader()]
    namespace = {"x": etree.QName(root).namespace}
    pairs = []
    for segment in root.iterfind(".//x:segment", namespace):
        source, target = segment.find("x:source", namespace), segment.find("x:target", namespace)
        pairs.append(
            (
                _text("".join(source.itertext())),
                _text("".join(target.itertext())) if target is not None else None,
            )
        )
    return pairs


def test_peers_files_read_as_their_peers_read_them(corpus):
    from peer_files import peer_files

    files = peer_files(corpus, "xliff")
    assert len(files) > 50
    agreed, refused_by_both, problems = 0, 0, []
    for path in files:
        try:
            root = etree.parse(str(path)).getroot()
        except etree.XMLSyntaxError:
            # Not well-formed: pavix refuses it too, with the XML error.
            with pytest.raises(ValueError, match="^invalid XML: "):
                _ours(path)
            refused_by_both += 1
            continue
        ours, theirs = _ours(path), _theirs(path, root)
        if ours == theirs:
            agreed += 1
        else:
            first = next(
                (pair for pair in zip(ours, theirs, strict=False) if pair[0] != pair[1]), None
            )
            problems.append(f"{path.name}: {len(ours)} units, peer {len(theirs)}; {first}")
    assert problems == []
    assert agreed + refused_by_both == len(files) and refused_by_both < 5
