"""Builders of units with inline codes for the placeholder tests."""

import pytest

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData, TieType


@pytest.fixture
def parts():
    """parts("a", ["b1"], "b") -> [TextPart("a"), CodePart("b1"), TextPart("b")]."""

    def build(*items):
        return [CodePart(item[0]) if isinstance(item, list) else TextPart(item) for item in items]

    return build


@pytest.fixture
def code():
    """An ordinary inline code (no projection attributes) keyed by its id."""

    def build(id, kind=TieType.B_OPEN, pair_id=None, **attributes):
        return id, TieData(id, kind, dict(attributes), pair_id=pair_id)

    return build
