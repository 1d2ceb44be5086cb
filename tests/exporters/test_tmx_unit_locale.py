"""TMX for a document that names no target locale: a translation with no locale of its own
goes under the one locale the units hold their translations in, else it is refused with a
message saying how to give one; a stream, which cannot be looked at twice, is refused.
Judged by lxml."""

import pytest
from lxml import etree

from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.parse import write

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
REFUSAL = "set the document's target_locale"


def variants(path) -> dict[str, dict[str, str]]:
    """Unit id to {language: segment text}, read with lxml."""
    return {
        tu.get("tuid"): {tuv.get(XML_LANG): "".join(tuv.find("seg").itertext()) for tuv in tu}
        for tu in etree.parse(str(path)).iter("tu")
    }


ONE_LOCALE = {
    "entry": Data("one", targets={"fr": TargetData("un")}),
    "legacy": Data("two", target="deux"),
    "both": Data("three", target="trois", targets={"fr": TargetData("trois")}),
    "none": Data("four"),
    "empty entry": Data("five", targets={"it": TargetData(None)}),
}


def test_legacy_targets_go_under_the_only_locale_the_units_carry(tmp_path):
    document = BaseStructure(source_locale="en", target_locale=None, data=dict(ONE_LOCALE))
    out = tmp_path / "one.tmx"
    write.tmx(document, str(out))
    assert variants(out) == {
        "entry": {"en": "one", "fr": "un"},
        "legacy": {"en": "two", "fr": "deux"},
        "both": {"en": "three", "fr": "trois"},
        "none": {"en": "four"},
        "empty entry": {"en": "five"},
    }


@pytest.mark.parametrize(
    "data",
    [
        pytest.param(
            {
                "fr": Data("one", targets={"fr": TargetData("un")}),
                "de": Data("two", targets={"de": TargetData("zwei")}),
                "legacy": Data("three", target="drei"),
            },
            id="two locales across units",
        ),
        pytest.param(
            {
                "both": Data("one", targets={"fr": TargetData("un"), "de": TargetData("eins")}),
                "legacy": Data("two", target="deux"),
            },
            id="two locales in one unit",
        ),
        pytest.param({"legacy": Data("two", target="deux")}, id="no locale at all"),
    ],
)
def test_a_translation_with_no_single_locale_is_refused(tmp_path, data):
    document = BaseStructure(source_locale="en", target_locale=None, data=data)
    out = tmp_path / "refused.tmx"
    with pytest.raises(ValueError, match=REFUSAL) as caught:
        write.tmx(document, str(out))
    assert "'legacy'" in str(caught.value) or '"legacy"' in str(caught.value)
    assert list(tmp_path.iterdir()) == []


def test_a_stream_is_not_looked_at_twice_and_is_refused(tmp_path):
    stream = StreamingStructure(
        source_locale="en", target_locale=None, items=iter(dict(ONE_LOCALE).items())
    )
    out = tmp_path / "stream.tmx"
    with pytest.raises(ValueError, match=REFUSAL):
        write.tmx(stream, str(out))
    assert list(tmp_path.iterdir()) == []
