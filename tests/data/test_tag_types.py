import pickle

import pytest

from pavix.data.tag_types import TieData, TieType


def test_kinds_in_engine_order():
    values = [member.value for member in TieType]
    assert len(values) == 61
    assert values[0] == "a.open" and values[10] == "br.standalone"
    assert values[56:] == [
        "wbr.standalone",
        "custom.open",
        "custom.close",
        "custom.standalone",
        "placeholder.standalone",
    ]
    assert all(v.rsplit(".", 1)[1] in {"open", "close", "standalone"} for v in values)


@pytest.mark.parametrize(
    ("text", "member"),
    [
        ("br.standalone", TieType.BR),
        ("custom.standalone", TieType.CUSTOM_STANDALONE),
        ("b.open", TieType.B_OPEN),
    ],
)
def test_lookup_by_value(text, member):
    assert TieType(text) is member
    assert str(member) == text and member == text


@pytest.mark.parametrize("text", ["br", "B.OPEN", "blink.open", ""])
def test_unknown_kinds_fail(text):
    with pytest.raises(ValueError):
        TieType(text)


def test_entry_defaults_and_checks():
    first, second = TieData("1", TieType.B_OPEN), TieData(id="1", type=TieType.B_OPEN)
    assert first == second
    assert first.attributes == {} and first.attributes is not second.attributes
    assert (first.attribute_data, first.position, first.order) == ("", 0, 0)
    assert first.pair_id is first.original_name is first.original_text is None
    with pytest.raises(
        TypeError, match="^TieData.type: pavix.data.tag_types.TieType object expected; got bytes$"
    ):
        TieData("1", b"b.open")
    with pytest.raises(TypeError, match="^TieData.position: int object expected; got str$"):
        first.position = "3"
    second.order = 2
    assert first != second
    with pytest.raises(TypeError):
        hash(first)
    assert pickle.loads(pickle.dumps(second)) == second
